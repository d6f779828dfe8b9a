// Point surfaces: the angle planes and planes each point lies on, and their
// order.
#pragma once

namespace kv {

void add_angles_to_points();
void add_planes_to_points();
void reorder_point_surfaces();

}  // namespace kv
