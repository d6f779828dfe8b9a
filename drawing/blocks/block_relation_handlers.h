// The handlers of block relations: the pairs of one block turned into model
// relations, so that the block moves as one body with what is attached to
// it.
#pragma once

#include <cstdint>

namespace kv {

// Runs the handler of each enabled kind over the pairs of the insert's
// block, in the fixed order of the kinds.
void run_block_relation_handlers(std::int32_t insert);

}  // namespace kv
