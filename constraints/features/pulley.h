// Belts over two pulleys recognised and tied together. The number found.
#pragma once

#include <cstdint>

#include "constraints/relations/gated_positions.h"
#include "model/refs/object_ref.h"

namespace kv {

// The pairs are taken from those sharing two tangent planes, the others
// counted, unless told to walk every pair against every plane.
std::int32_t recognize_pulley(CandidateWalk walk = CandidateWalk::Indexed);

// Writes a computed value into the item, current and saved: 1 when it
// wrote, 0 when the item holds that value already or is of a kind it does
// not handle.
std::int32_t apply_computed_value(ObjectRef item, double value);

// 1 when the cylinders can carry a belt: different radii, distinct centres,
// parallel axes.
std::int32_t is_pulley_pair(ObjectRef a, ObjectRef b);

// Two planes of the list (positions 1..count) tangent to both cylinders with
// both centres on one side: 1 and their positions.
std::int32_t find_pulley_tangent_planes(std::int32_t count, const ObjectRef* planes, ObjectRef a, ObjectRef b,
                                        std::int32_t* first, std::int32_t* second);

// Ties the pulleys and their two belt planes together: 1 when built, 0 (and
// nothing changed) when the geometry it needs is missing or the circles lie
// too nearly inside one another for a belt angle.
std::int32_t build_pulley(ObjectRef a, ObjectRef b, ObjectRef belt1, ObjectRef belt2);

// The belt-angle item that turns `parallel` from the line of centres about
// the centre, with the radial plane turned from `parallel` in its turn;
// null when the belt stands at right angles to the line of centres.
ObjectRef define_belt_angle_planes(ObjectRef centre_line, ObjectRef parallel, ObjectRef radial, ObjectRef axis_plane,
                                   ObjectRef centre);

// Moves the points where the belt planes touch the pulleys onto both; the
// number of points moved.
std::int32_t attach_pulley_tangent_points(ObjectRef a, ObjectRef b, ObjectRef belt1, ObjectRef belt2);

}  // namespace kv
