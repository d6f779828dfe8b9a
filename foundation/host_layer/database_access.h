// Direct access to drawing objects for what group lists do not give on
// release 14: the vertices of a lightweight polyline, moving an entity with
// its sub-entities to another layer, and the class line of the KVLIST
// listing. Each operation looks the object up and is done with it within the
// call.
#pragma once

#include <vector>

#include "foundation/geometry/vectors.h"
#include "host/include/ads_types.h"

namespace kv {

// 1 with the vertex (world coordinates) stored, 0 for anything other than a
// lightweight polyline or an index outside 0..count-1.
int get_polyline_vertex(const ads_name entity, int index, ads_point out);
// Every vertex of a lightweight polyline (world coordinates) in one pass,
// vertex i at index i: the same points get_polyline_vertex gives one by one,
// at a cost linear in the polyline. Empty for anything else.
std::vector<Vec3> get_polyline_vertices(const ads_name entity);
// 1 when the entity was moved onto the layer; 0 when it cannot be changed
// (gone, on a locked layer) or the layer does not exist.
int set_entity_layer(const ads_name entity, const char* layer);
// The last part of the KVLIST listing: the entity's class, or the vertex
// table of a lightweight polyline.
void print_entity_class(const ads_name entity);
void print_polyline(const ads_name entity);

}  // namespace kv
