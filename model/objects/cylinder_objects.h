// CYLINDER objects: creation, the constructions that rebuild a cylinder from
// its parents (centre and radius, concentric, elliptic) and the accessors
// that find a cylinder's centre point, radius item and centre planes.
#pragma once

#include <cstdint>

#include "foundation/geometry/cylinders.h"
#include "model/refs/object_ref.h"

namespace kv {

inline constexpr std::int32_t CYLINDER_CENTRE_RADIUS = -2127;
inline constexpr std::int32_t CYLINDER_CONCENTRIC = -2135;
inline constexpr std::int32_t CYLINDER_ELLIPTIC = -2145;

inline constexpr std::int32_t WARN_CONCENTRIC = 3;
inline constexpr std::int32_t WARN_ELLIPSE_RATIO = 41;

// An undefined, valid cylinder holding the record as current and saved value.
ObjectRef create_cylinder(std::int32_t model, CylinderRecord record);

// The radius item may be the null reference: the cylinder then keeps its radius.
void define_cylinder(ObjectRef cylinder, ObjectRef centre, ObjectRef radius, ObjectRef axis_plane);
void define_concentric_cylinder(ObjectRef cylinder, ObjectRef base, ObjectRef value);
void define_elliptic_cylinder(ObjectRef cylinder, ObjectRef centre, ObjectRef major, ObjectRef minor,
                              ObjectRef axis_plane);

CylinderRecord evaluate_cylinder_construction(ObjectRef cylinder);

// The radius item (the major one of an ellipse); null when there is none.
ObjectRef cylinder_radius_value(ObjectRef cylinder);
ObjectRef cylinder_centre_point(ObjectRef cylinder);
// The first two surfaces of a centred cylinder's centre point; 1 when both exist.
int cylinder_centre_planes(ObjectRef cylinder, ObjectRef* s1, ObjectRef* s2);
// As above, but only when the centre point's first two surfaces are planes.
int cylinder_centre_plane_pair(ObjectRef cylinder, ObjectRef* s1, ObjectRef* s2);
// 1 when the plane's base plane is one of the planes through the centre.
int cylinder_point_on_plane(ObjectRef cylinder, ObjectRef plane);

// Reads the current value of every PLANE object, for the model statistics;
// changes nothing and answers 0.
int walk_planes();

// Puts the cylinder evaluator into the evaluation hook and answers the
// cylinder radius service.
void install_cylinder_objects();

}  // namespace kv
