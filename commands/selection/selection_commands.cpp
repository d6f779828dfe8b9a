// The KVLIST handler and its lister.
#include "commands/selection/selection_commands.h"

#include <cstdio>

#include "ads.h"
#include "commands/command_layer_state.h"
#include "commands/selection/selection.h"
#include "commands/text/command_names.h"
#include "drawing/selection/drawing_selection.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/host_layer/entity_helpers.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/console_output.h"

namespace kv {
namespace {

std::string position_text(std::int32_t i, std::int32_t count) {
    char text[64];
    std::snprintf(text, sizeof text, "%d of %d Enter for next or <Esc>", static_cast<int>(i), static_cast<int>(count));
    return text;
}

// The selection of a command whose work runs at its end.
int take_selection_for(std::int32_t CommandLayerState::*pending) {
    command_layer_state().*pending = 1;
    load_command_names();
    free_selection();
    if (take_implied_selection() == 0) {
        select_drawing_objects(0);
        report_other_space();
    }
    return RTNORM;
}

}  // namespace

int cmd_kvref() { return take_selection_for(&CommandLayerState::kvref_pending); }
int cmd_kvunref() { return take_selection_for(&CommandLayerState::kvunref_pending); }
int cmd_kvprop() { return take_selection_for(&CommandLayerState::kvprop_pending); }
int cmd_kvunprop() { return take_selection_for(&CommandLayerState::kvunprop_pending); }

int cmd_kvlist() {
    CommandLayerState& state = command_layer_state();
    state.kvlist_pending = 1;
    load_command_names();
    free_selection();
    if (take_implied_selection() == 0) {
        select_drawing_objects(0);
        report_other_space();
    }
    kvlist_worker(selection().count);
    // KVLIST is a utility command: no end-of-command step clears its flag.
    state.kvlist_pending = 0;
    return RTNORM;
}

std::int32_t kvlist_worker(std::int32_t count) {
    print_text(position_text(1, count) + "\n");
    std::int32_t listed = 0;
    for (std::int32_t i = 1; i <= count; ++i) {
        ads_name entity;
        selection_name(i, entity);
        ADS_tools_printdxf_list(entity);
        ++listed;
        // The prompt names the entity that Enter lists next.
        if (i < count && get_string_input(position_text(i + 1, count)) != RTNORM) break;
    }
    clear_break_latch();
    return listed;
}

}  // namespace kv
