// PLANE objects: creation, the five constructions that rebuild a plane from
// its parents (offset, turned, through a point, through two points, carried)
// and the loop test that keeps chains of offset planes acyclic.
#pragma once

#include <cstdint>

#include "foundation/geometry/axes.h"
#include "model/refs/object_ref.h"

namespace kv {

inline constexpr std::int32_t PLANE_OFFSET = -2006;
inline constexpr std::int32_t PLANE_TURNED = -2007;
inline constexpr std::int32_t PLANE_THROUGH_POINT = -2134;
inline constexpr std::int32_t PLANE_TWO_POINTS = -2141;
inline constexpr std::int32_t PLANE_CARRIED = -2149;

// An undefined, valid plane holding the value as current and saved value.
ObjectRef create_plane(std::int32_t model, PlaneValue value);

// 1 when defined. Modes 3, 13, 14 and 21 skip the loop test.
int define_offset_plane(std::int32_t mode, ObjectRef plane, ObjectRef base, ObjectRef value);
// 1 when B lies on the parent chain of offset planes that starts at A.
int on_offset_chain(ObjectRef a, ObjectRef b);
void define_angle_plane(ObjectRef plane, ObjectRef base, ObjectRef value, ObjectRef third, ObjectRef fourth);
void define_plane_through_point(ObjectRef plane, ObjectRef point);
void define_carried_plane(ObjectRef plane, ObjectRef carrier);
void define_two_point_plane(ObjectRef plane, ObjectRef point1, ObjectRef point2);

// The plane's construction evaluated from its parents' current values.
PlaneValue evaluate_plane_construction(ObjectRef plane);

// Puts the plane evaluator into the evaluation hook.
void install_plane_objects();

}  // namespace kv
