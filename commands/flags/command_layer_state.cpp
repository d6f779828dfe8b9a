// Storage of the command layer's flags.
#include "commands/flags/command_layer_state.h"

#include "dimensions/write/dimension_writer.h"
#include "model/evaluation.h"

namespace kv {

CommandLayerState& command_layer_state() {
    static CommandLayerState state;
    return state;
}

void set_model_loaded(std::int32_t loaded) { command_layer_state().model_loaded = loaded; }

int is_utility_command() { return command_layer_state().utility_command; }

int get_picked_origin(Vec3* point) {
    const CommandLayerState& s = command_layer_state();
    if (s.origin_picked != 1) return 0;
    *point = s.picked_origin;
    return 1;
}

void set_in_value_change(std::int32_t on) {
    command_layer_state().in_value_change = on;
    set_change_marking_active(on);
}

void reset_write_back() {
    CommandLayerState& state = command_layer_state();
    state.drawing_changed = 0;
    state.write_back_mode = 1;
    // The records are freed with the model: what was handed back by their
    // indices no longer says anything.
    forget_handed_back_dimensions();
}

void reset_command_layer_state() { command_layer_state() = CommandLayerState{}; }

}  // namespace kv
