// Whether two drawn curves touch: a line tangent to an arc, two arcs tangent
// to each other, or two arcs meeting at a shared end point with touching
// circles. Pure tests on the model's values; they make and change nothing.
#pragma once

#include <cstdint>

#include "model/refs/object_ref.h"

namespace kv {

// The option that switches the extents box prefilter of the tests below.
inline constexpr int kTouchExtentsOption = 7;

// 1 when the line's segment touches the arc. The line's own PLANE (the end
// member it does not share with the arc) goes to line_plane once the
// extents prefilter has passed, also when the answer is 0; null otherwise.
// The mode names the caller and is not read.
int line_touches_arc(std::int32_t mode, ObjectRef arc, ObjectRef line, ObjectRef* line_plane);

// 1 when the arcs touch (outer or inner tangency on both arcs), or share an
// end point where their circles meet without a kink. The mode is not read.
int arcs_touch(std::int32_t mode, ObjectRef arc_a, ObjectRef arc_b);

// An ARC and a LINE in either order, or two ARCs, to the test above; any
// other pair is 0. The caller is not read.
int curves_touch(std::int32_t caller, ObjectRef a, ObjectRef b);

}  // namespace kv
