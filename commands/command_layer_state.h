// The command layer's module-wide flags: whether a model is loaded, whether
// the current command changed the drawing, the write-back mode of the
// end-of-command step, whether the final write-back runs, and what the
// dispatcher notes about the running command.
#pragma once

#include <cstdint>

#include "foundation/geometry/vectors.h"

namespace kv {

struct CommandLayerState {
    std::int32_t model_loaded = 0;
    std::int32_t drawing_changed = 0;
    std::int32_t write_back_mode = 1;
    std::int32_t final_write_back_active = 0;
    // 1 while a utility command runs, 0 while a model command runs.
    std::int32_t utility_command = 0;
    // The per-command set-up ran; the load found or obtained a selection.
    std::int32_t setup_done = 0;
    std::int32_t selection_taken = 0;
    // The end of a model command: a part origin picked in this command, the
    // work a handler left for it, and a selection kept across a reload.
    std::int32_t origin_picked = 0;
    Vec3 picked_origin{};
    std::int32_t kvorder_pending = 0;
    std::int32_t kvref_pending = 0;
    std::int32_t kvunref_pending = 0;
    std::int32_t kvprop_pending = 0;
    std::int32_t kvunprop_pending = 0;
    std::int32_t centre_pending = 0;
    std::int32_t kvlist_pending = 0;
    std::int32_t block_pending = 0;
    std::int32_t keep_selection = 0;
};
CommandLayerState& command_layer_state();

void set_model_loaded(std::int32_t loaded);
// Drawing-changed flag 0 and write-back mode 1, as a model reset leaves them.
void reset_write_back();
// Every flag back to its value at module load.
void reset_command_layer_state();

}  // namespace kv
