// The dimension steps of the load: directions, equal sizes (the number of
// equal-size links added), planes, the not-to-dimension marks, and the
// finish after the changed-geometry pass.
#pragma once

#include <cstdint>

#include "foundation/geometry/axes.h"
#include "model/objects/equal_value_links.h"
#include "model/refs/object_ref.h"

namespace kv {

void reset_dimension_directions();
// Planes offset from a parallel offset plane get a value of their own.
void tie_planes_to_local_origins();
// Ties equal sizes: free items to the drawn ones of their size, then the
// passes below; the number of links. The search only changes the time.
std::int32_t clone_all_dimensions();
std::int32_t clone_all_dimensions_with(LinkSearch search);
void reset_planes();
void set_dimensions_not_to_dim();
void finish_dimension_load();

// 1 when the object is a value item not defined free.
int is_cloneable_value(ObjectRef item);
// The passes that tie equal dimensions of the drawing: each later record's
// free item follows the first earlier one of its size; the number of links.
std::int32_t link_equal_linear_dimensions(LinkSearch search = LinkSearch::Indexed);
std::int32_t link_equal_angular_dimensions(LinkSearch search = LinkSearch::Indexed);
std::int32_t link_equal_radial_dimensions(LinkSearch search = LinkSearch::Indexed);
// 1 when the item's number disagrees with the model (the dimension is then
// not to be dimensioned); the item is marked visited.
int value_not_to_dim(ObjectRef item);
// The first offset PLANE whose normal is parallel to the direction (within
// the angle tolerance); null when none.
ObjectRef find_parallel_offset_plane(Vec3 point, Vec3 direction);

}  // namespace kv
