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
    // A model built by a load exists and has not been reset since.
    std::int32_t model_built = 0;
    // 1 while a value change is applied: regeneration then re-evaluates only
    // the edited objects (see set_in_value_change).
    std::int32_t in_value_change = 0;
    // A new part origin was picked in this command, at picked_origin.
    std::int32_t origin_picked = 0;
    Vec3 picked_origin{};
    // The part origin is being changed inside the pick loop: the reset and
    // the reload keep the selection.
    std::int32_t keep_selection = 0;
    // Work left for the end of the model command by the selection commands.
    std::int32_t kvorder_pending = 0;
    std::int32_t kvref_pending = 0;
    std::int32_t kvunref_pending = 0;
    std::int32_t kvprop_pending = 0;
    std::int32_t kvunprop_pending = 0;
    std::int32_t centre_pending = 0;
    std::int32_t kvlist_pending = 0;
    // A block is to be made again from the exploded parts of an insert.
    std::int32_t block_pending = 0;
};
CommandLayerState& command_layer_state();

void set_model_loaded(std::int32_t loaded);
// The running command's kind as the dispatcher set it: 1 for a utility
// command, 0 for a model command.
int is_utility_command();
// 1 with the part origin picked in this command while one is held; 0 and
// the point unchanged when none.
int get_picked_origin(Vec3* point);
// The in_value_change flag, kept in step with the model's change marking so
// that regeneration invalidates only the edited objects while it is 1.
void set_in_value_change(std::int32_t on);
// Drawing-changed flag 0 and write-back mode 1, as a model reset leaves them.
void reset_write_back();
// Every flag back to its value at module load.
void reset_command_layer_state();

}  // namespace kv
