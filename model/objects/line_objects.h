// LINE objects: creation and the constructions that rebuild a line from its
// parents (through two points, where two planes meet, through a point along
// two planes, a member of a chain of curves).
#pragma once

#include <cstdint>

#include "foundation/geometry/axes.h"
#include "model/members.h"
#include "model/refs/object_ref.h"

namespace kv {

// The two-point, two-plane and point-and-two-planes codes are those of
// model/members.h (LINE_TWO_POINTS, LINE_TWO_PLANES, LINE_POINT_TWO_PLANES).
inline constexpr std::int32_t LINE_ON_CURVES = -2136;
// The warning of a drawn segment whose ends crossed over ("Line would have
// zero length").
inline constexpr std::int32_t WARN_LINE_TURNED_OVER = 4;

// An undefined, valid line holding the value as current and saved value.
ObjectRef create_line(std::int32_t model, LineValue value);

void define_two_point_line(ObjectRef line, ObjectRef point1, ObjectRef point2);
void define_two_plane_line(ObjectRef line, ObjectRef plane1, ObjectRef plane2);
void define_point_two_plane_line(ObjectRef line, ObjectRef point, ObjectRef plane1, ObjectRef plane2);

LineValue evaluate_line_construction(ObjectRef line);

// Puts the line evaluator into the evaluation hook.
void install_line_objects();

}  // namespace kv
