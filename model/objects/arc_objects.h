// ARC objects: the drawn circles, arcs, ellipses and elliptical arcs, their
// constructions (two end points, centre and radius, centre and two radii,
// six parents), the size and centre warnings, and the accessors that find
// an arc's centre, ends, radius item and carrier surfaces.
#pragma once

#include <cstdint>

#include "foundation/geometry/arcs.h"
#include "model/refs/object_ref.h"

namespace kv {

inline constexpr std::int32_t ARC_TWO_POINTS = -2122;
inline constexpr std::int32_t ARC_CENTRE_RADIUS = -2123;
inline constexpr std::int32_t ARC_SIX_PARENTS = -2130;
inline constexpr std::int32_t ARC_CENTRE_TWO_RADII = -2144;

inline constexpr std::int32_t WARN_ARC_CENTRES = 32;
inline constexpr std::int32_t WARN_ZERO_CURVE = 33;

// Named "cir" and the serial when the record is closed, "arc" otherwise.
ObjectRef create_circle_item(std::int32_t model, ArcRecord record);

void define_two_point_arc(ObjectRef item, ObjectRef start, ObjectRef end);
// The radius item may be the null reference: the circle then keeps its
// radius and axis.
void define_centre_radius_arc(ObjectRef item, ObjectRef centre, ObjectRef radius, ObjectRef plane);
void define_centre_ends_arc(ObjectRef item, ObjectRef centre, ObjectRef radius1, ObjectRef radius2, ObjectRef plane);
// p1 radius item, p2 centre, p3 start, p4 end, p5 and p6 the plane and the
// cylinder in either order. Without a radius item the centre stands in
// parent 1 as well.
void define_six_part_arc(ObjectRef item, ObjectRef p1, ObjectRef p2, ObjectRef p3, ObjectRef p4, ObjectRef p5,
                         ObjectRef p6);

// Parent positions: which = 1 centre, 2 start, 3 end; -1 for none.
std::int32_t arc_point_slot(std::int32_t which, ObjectRef item);
// which = 1 start, 2 end.
void set_arc_end_point(ObjectRef item, std::int32_t which, ObjectRef point);
void set_arc_surfaces(ObjectRef item, ObjectRef a, ObjectRef b);
// 1 when both carrier surfaces exist.
int arc_surfaces(ObjectRef item, ObjectRef* a, ObjectRef* b);
ObjectRef arc_cylinder(ObjectRef item);
ObjectRef arc_centre_point(ObjectRef item);
int arc_end_points(ObjectRef item, ObjectRef* start, ObjectRef* end);
ObjectRef arc_radius_value(ObjectRef item);
// 1 for a closed circle.
int arc_two_point_check(ObjectRef item);

ArcRecord evaluate_arc_construction(ObjectRef item);

// Puts the arc evaluator into the evaluation hook.
void install_arc_objects();

}  // namespace kv
