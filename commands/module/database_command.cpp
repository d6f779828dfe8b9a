// The KVDATABASE handler.
#include "commands/module/database_command.h"

#include "ads.h"
#include "commands/flags/command_layer_state.h"
#include "commands/loading/model_loading.h"
#include "commands/module/dispatcher.h"
#include "commands/session/command_setup.h"
#include "commands/utility/access_word.h"
#include "foundation/graphics/temporary_graphics.h"
#include "model/evaluation.h"
#include "model/value_records.h"

namespace kv {

// Shows a model's figures without changing the drawing. database_command asks for the access word,
// sets up and loads, then calls the overlay and the dialog through the shared slots, which do
// nothing until replaced. It ends the model command before any redraw.
DatabaseCommandSlots& database_command_slots() {
    static DatabaseCommandSlots slots;
    return slots;
}

int cmd_kvdatabase() { return database_command(load_model); }

int database_command(int (*load)(std::int32_t mode)) {
    if (ask_access_word() == 0 || command_setup() != 1) return RTNORM;
    CommandLayerState& state = command_layer_state();
    value_record_state().display_kind = DISPLAY_MODEL;
    if (load(0) == 1) {
        init_model_objects();
        DatabaseCommandSlots& slots = database_command_slots();
        slots.draw_overlay();
        const int redraw = slots.database_dialog();
        state.write_back_mode = 0;
        state.drawing_changed = 0;
        model_command_frame().end_model_command();
        if (redraw == 1) redraw_all(1);
    }
    // Repeated for the path where the load did not answer 1, so both flags are 0 either way.
    state.write_back_mode = 0;
    state.drawing_changed = 0;
    return RTNORM;
}

}  // namespace kv
