// POINT objects: creation, the surfaces a point is defined on, and the
// constructions that rebuild a point from its parents (where surfaces meet,
// along a line, tangent to a cylinder), with the numbered warnings for the
// meetings that do not exist.
#pragma once

#include <cstdint>

#include "foundation/geometry/vectors.h"
#include "model/refs/object_ref.h"

namespace kv {

inline constexpr std::int32_t POINT_SURFACES = -2008;
inline constexpr std::int32_t POINT_ON_ARC = -2126;
inline constexpr std::int32_t POINT_ON_CURVES = -2139;
inline constexpr std::int32_t POINT_ON_LINE = -2143;
inline constexpr std::int32_t POINT_TANGENT_CYLINDER = -2148;
inline constexpr std::int32_t POINT_CHAIN_CUT = -2153;

// Warnings of the meetings that do not exist.
inline constexpr std::int32_t WARN_TWO_PLANES_CYLINDER = 11;
inline constexpr std::int32_t WARN_PLANE_TWO_CYLINDERS = 12;
inline constexpr std::int32_t WARN_TWO_PLANES = 13;
inline constexpr std::int32_t WARN_THREE_PLANES = 14;
inline constexpr std::int32_t WARN_CUT_LINE_FAILED = 22;
inline constexpr std::int32_t WARN_CUT_OFF_LINE = 23;
inline constexpr std::int32_t WARN_CUT_ARC_FAILED = 24;

// An undefined, valid point holding the position as current and saved value.
ObjectRef create_point(std::int32_t model, Vec3 p);

// Parents 1 to 3 of a point where surfaces meet; null references otherwise.
void point_surfaces(ObjectRef point, ObjectRef* s1, ObjectRef* s2, ObjectRef* s3);

void define_point_3_surfaces(ObjectRef point, ObjectRef s1, ObjectRef s2, ObjectRef s3);
// Keeps the point's parameter along the line's current value.
void define_point_on_line(ObjectRef point, ObjectRef line);
// Keeps the point's fraction of the circle item's current sweep.
void define_point_on_arc(ObjectRef point, ObjectRef item);
// Carried by the chain; nothing changes when the point is the chain's anchor.
void define_point_on_curves(ObjectRef point, ObjectRef chain);
// Where the plane cuts member k of the chain; the point also remembers
// whether it was the nearest (1) or farthest (2) cut of the whole chain.
void define_point_chain_cut(ObjectRef point, ObjectRef plane, ObjectRef chain, std::int32_t k);
void define_point_on_cylinder(ObjectRef point, ObjectRef plane1, ObjectRef value, ObjectRef cylinder, ObjectRef plane2);

Vec3 evaluate_point_construction(ObjectRef point);

// Puts the point evaluator into the evaluation hook and answers the point
// surfaces service.
void install_point_objects();

}  // namespace kv
