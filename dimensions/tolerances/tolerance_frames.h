// Annotation anchors and tolerance frames: the reader, the writer of one
// frame, the pass of the final write, and the load step that ties frames to
// the model (the number of frames tied).
#pragma once

#include <cstdint>

#include "host/include/ads_types.h"

namespace kv {

void load_tolerance_entity(const ads_name entity, const resbuf* list, std::int32_t index);
int write_back_tolerance(std::int32_t index);
void write_back_changed_tolerances();
std::int32_t count_tolerances();

}  // namespace kv
