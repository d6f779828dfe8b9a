// The block insert reader, and what it does first: BYLAYER colour for the
// contents of an anonymous block.
#pragma once

#include <cstdint>

#include "host/include/ads_types.h"

namespace kv {

void load_insert(const ads_name entity, const resbuf* list, std::int32_t index);
void set_block_contents_bylayer(const resbuf* list, std::int32_t index);

}  // namespace kv
