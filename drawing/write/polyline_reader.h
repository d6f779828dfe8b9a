// The polyline reader (POLYLINE and LWPOLYLINE), and its count of vertices
// found off the UCS XY plane, zeroed at the start of every load.
#pragma once

#include <cstdint>

#include "host/include/ads_types.h"

namespace kv {

void load_polyline(const ads_name entity, const resbuf* list, std::int32_t index);
void reset_off_plane_vertex_count();
// The LWPOLYLINE vertices found off the UCS XY plane since the last reset.
std::int32_t off_plane_vertex_count();

}  // namespace kv
