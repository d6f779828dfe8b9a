// Linear dimensions that hang on origin angles drive them: toggle pairs of
// dimensions and two-point values. The numbers made.
#pragma once

#include <cstdint>

#include "model/refs/object_ref.h"

namespace kv {

std::int32_t constrain_toggle_pairs();
std::int32_t constrain_origin_angle_dimensions();

// The linear dimension record at the index and the first later one that
// ends at the same point, each measured from a plane turned by an origin
// angle: both angles become toggle values. 1 when the pair was made.
std::int32_t make_toggle_values(std::int32_t index);
// The origin angle of the angle plane C becomes the angle of the line from
// P1 to P2 against the plane below C, across the plane W. Only when P2
// stands on a further plane that a drawn entity or a value item places (E
// counts when its item is drawn; C with a drawn item refuses). D is not
// read. 1 when the value was defined; otherwise nothing changes.
std::int32_t make_two_point_plane_value(ObjectRef p1, ObjectRef p2, ObjectRef w, ObjectRef c, ObjectRef d, ObjectRef e);

}  // namespace kv
