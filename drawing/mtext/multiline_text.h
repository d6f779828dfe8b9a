// Multiline text and annotation attachment: the reader, the writer of one
// text, the pass of the final write, and the load step that ties texts to
// the model (the number of constraints made).
#pragma once

#include <cstdint>

#include "host/include/ads_types.h"

namespace kv {

void load_mtext(const ads_name entity, const resbuf* list, std::int32_t index);
int write_mtext(std::int32_t index);
void write_mtexts();
std::int32_t constrain_mtext();

}  // namespace kv
