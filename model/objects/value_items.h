// Value items: the DIMENSION objects whose value records planes, cylinders
// and points are placed by. An item is free or derived from its parents by a
// construction (measured, half, distance, tangent, combined, proportional,
// taper, toggle, slider-crank); this unit creates items, defines the
// constructions and evaluates them.
#pragma once

#include <cstdint>

#include "model/refs/object_ref.h"
#include "model/value_records.h"

namespace kv {

inline constexpr std::int32_t VALUE_MEASURED = -2001;
inline constexpr std::int32_t VALUE_EQUAL = -2003;
inline constexpr std::int32_t VALUE_HALF = -2060;
inline constexpr std::int32_t VALUE_POINT_PLANE = -2071;
inline constexpr std::int32_t VALUE_SURFACE_DISTANCE = -2133;
inline constexpr std::int32_t VALUE_TANGENT = -2138;
inline constexpr std::int32_t VALUE_DIFFERENCE = -2140;
inline constexpr std::int32_t VALUE_POINT_DISTANCE = -2142;
inline constexpr std::int32_t VALUE_COMBINED = -2150;
inline constexpr std::int32_t VALUE_PROPORTIONAL = -2151;
inline constexpr std::int32_t VALUE_FREE = -2152;
inline constexpr std::int32_t VALUE_TAPER = -2154;
inline constexpr std::int32_t VALUE_TOGGLE = -2155;
inline constexpr std::int32_t VALUE_TWO_POINT_PLANE = -2156;
inline constexpr std::int32_t VALUE_SLIDER_CRANK = -2157;

// Warnings of the value constructions.
inline constexpr std::int32_t WARN_CONCENTRIC_TANGENT = 3;
inline constexpr std::int32_t WARN_COAXIAL_TAPER = 7;
inline constexpr std::int32_t WARN_TAPER_RADIUS_FIRST = 8;
inline constexpr std::int32_t WARN_TAPER_RADIUS_SECOND = 9;
inline constexpr std::int32_t WARN_TAPER_ANGLE = 16;
inline constexpr std::int32_t WARN_PROPORTIONAL = 17;
inline constexpr std::int32_t WARN_TOGGLE_SIZES = 18;
inline constexpr std::int32_t WARN_TOGGLE_SUM = 19;
inline constexpr std::int32_t WARN_SLIDER_CRANK_ARM = 51;

// An undefined value item holding the record as current and saved value.
ObjectRef create_value_item(std::int32_t model, ValueRecord r);

// Definers. Those answering int give 1 when the construction was set.
void define_measured_value(ObjectRef item, ObjectRef a, ObjectRef b);
int define_half_value(ObjectRef item, ObjectRef v);
void define_point_plane_value(ObjectRef item, ObjectRef plane, ObjectRef point);
int define_surface_distance_value(ObjectRef item, ObjectRef cylinder, ObjectRef surface);
// The variant (1..8, signed) is the sign word of the item's saved record.
int define_tangent_value(ObjectRef item, ObjectRef first, ObjectRef second);
int define_value_difference(ObjectRef item, ObjectRef first, ObjectRef second);
// a follows b by the factor that a's saved value holds.
int define_proportional_value(ObjectRef a, ObjectRef b);
int define_free_value(ObjectRef item);
// parents[1..n], as the caller's reference arrays are kept.
int define_combined_value(ObjectRef item, std::int32_t n, const ObjectRef* parents);
int define_taper_value(std::int32_t mark, ObjectRef item, ObjectRef v, ObjectRef p1, ObjectRef p2, ObjectRef p3,
                       ObjectRef p4);
int define_toggle_value(ObjectRef item, ObjectRef a, ObjectRef b, ObjectRef p, ObjectRef q, ObjectRef plane);
int define_two_point_plane_value(ObjectRef item, ObjectRef p1, ObjectRef p2, ObjectRef plane1, ObjectRef plane2);
int define_slider_crank_value(ObjectRef item, ObjectRef p1, ObjectRef p2, ObjectRef plane, ObjectRef arm);

// An item without a drawing entity shows the module's precision.
void apply_default_decimals(ObjectRef item);

// What two objects measure: a taper angle between two cylinders, the
// distance of parallel planes or the angle of crossing ones; the item's
// stored record for other pairs (the default record for a null item).
ValueRecord measured_value(ObjectRef item, ObjectRef a, ObjectRef b);

// The item's construction evaluated from its parents' current values.
ValueRecord evaluate_value_construction(ObjectRef item);

// Puts the value evaluator into the evaluation hook.
void install_value_items();

}  // namespace kv
