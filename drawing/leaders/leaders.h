// Leaders: the reader, the writer of one leader, the pass of the final
// write, and the load step that ties leaders to the model (the number of
// constraints made).
#pragma once

#include <cstdint>

#include "host/include/ads_types.h"

namespace kv {

void load_leader(const ads_name entity, const resbuf* list, std::int32_t index);
int write_leader(std::int32_t index);
void write_leaders();
std::int32_t constrain_leaders();

}  // namespace kv
