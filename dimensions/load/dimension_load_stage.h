// The dimension load stage: the read dimension records turned into model
// objects, and the entry of the bottom-plane step.
#pragma once

namespace kv {

void process_dimensions();
void add_bottom_planes_step();

}  // namespace kv
