// The DIMENSION entity reader.
#pragma once

#include <cstdint>

#include "host/include/ads_types.h"

namespace kv {

void load_dimension_entity(const ads_name entity, const resbuf* list, std::int32_t index);

}  // namespace kv
