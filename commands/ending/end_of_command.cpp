// The end of a model command: the revert to the mark, the final undo group
// with the write-back or the pending work, the selection made previous, the
// bracket closed and the command's flags and model cleared.
#include "commands/ending/end_of_command.h"

#include <vector>

#include "commands/ending/write_back.h"
#include "commands/flags/command_layer_state.h"
#include "commands/selection/selection.h"
#include "commands/selection/selection_commands.h"
#include "dimensions/readers/reference_marks.h"
#include "drawing/blocks/block_from_selection.h"
#include "drawing/origin/part_origin.h"
#include "drawing/selection/drawing_selection.h"
#include "foundation/editing/editing_bracket.h"
#include "foundation/graphics/temporary_graphics.h"
#include "foundation/host_layer/layers.h"
#include "foundation/messages/messages.h"
#include "host/include/ads_command.h"
#include "host/include/ads_select.h"

namespace kv {
namespace {

bool has_result(const CommandLayerState& s) {
    return s.drawing_changed == 1 || s.origin_picked == 1 || s.kvorder_pending == 1 || s.kvref_pending == 1 ||
           s.kvunref_pending == 1 || s.kvprop_pending == 1 || s.kvunprop_pending == 1;
}

using Worker = int (*)(std::int32_t, const EntityName*);

// The selection's names in order, as the workers take them.
std::vector<EntityName> selected_names() {
    std::vector<EntityName> names;
    for (std::int32_t i = 1; i <= selection().count; ++i) {
        ads_name name = {0, 0};
        selection_name(i, name);
        names.push_back(EntityName{{name[0], name[1]}});
    }
    return names;
}

int run_worker(Worker worker) {
    const std::vector<EntityName> names = selected_names();
    return worker(static_cast<std::int32_t>(names.size()), names.data());
}

// The first pending work of a command that changed no value.
int run_pending_work(const CommandLayerState& s) {
    if (s.kvorder_pending == 1) return run_worker(kvorder_worker);
    if (s.kvref_pending == 1) return run_worker(make_reference_dimensions);
    if (s.kvunref_pending == 1) return run_worker(remove_reference_dimensions);
    if (s.kvprop_pending == 1) return run_worker(make_proportional_dimensions);
    if (s.kvunprop_pending == 1) return run_worker(remove_proportional_dimensions);
    return 0;
}

// The block insert of the command: the one taken apart, or the one made
// again from its parts.
void select_block_insert() {
    const ads_name& insert = block_selection().insert;
    if (insert[0] < 1 || insert[1] < 1) return;
    ads_name name = {insert[0], insert[1]};
    ads_command(RTSTR, "_.SELECT", RTENAME, name, RTSTR, "", RTNONE);
}

// Selects the names again so that they become the host's previous
// selection.
void select_again() {
    ads_name set = {0, 0};
    std::int32_t added = 0;
    for (std::int32_t i = 1; i <= selection().count; ++i) {
        ads_name name = {0, 0};
        selection_name(i, name);
        ADS_tools_ssadd(name, set, &added);
    }
    if (added == 0) return;
    ads_command(RTSTR, "_.SELECT", RTPICKS, set, RTSTR, "", RTNONE);
    ads_ssfree(set);
}

void clear_command_flags(CommandLayerState& s) {
    s.setup_done = 0;
    s.origin_picked = 0;
    s.drawing_changed = 0;
    s.kvorder_pending = 0;
    s.kvref_pending = 0;
    s.kvunref_pending = 0;
    s.kvprop_pending = 0;
    s.kvunprop_pending = 0;
    s.centre_pending = 0;
    s.kvlist_pending = 0;
    s.block_pending = 0;
    s.write_back_mode = 1;
}

// The final undo group: the command's result written once more.
// The block is made again from the parts only by the block maker: without
// it, parts that were written back keep the change and stay.
int write_result(CommandLayerState& s, bool& block_made) {
    s.final_write_back_active = 1;
    s.setup_done = 0;
    undo_group_begin();
    int result = 0;
    if (s.origin_picked == 1) {
        make_part_origin_block(s.picked_origin);
        result = 1;
    }
    if (s.drawing_changed == 1) {
        if (s.block_pending == 1) {
            write_back_changes(s.write_back_mode);
            result = static_cast<int>(make_block_from_selection(2));
            block_made = true;
            select_block_insert();
        } else {
            result += write_back_changes(s.write_back_mode);
        }
    } else if (s.kvorder_pending == 1 || s.kvref_pending == 1 || s.kvunref_pending == 1 || s.kvprop_pending == 1 ||
               s.kvunprop_pending == 1) {
        result = run_pending_work(s);
    } else if (s.centre_pending == 1) {
        result = 0;
    }
    s.final_write_back_active = 0;
    if (s.block_pending == 0 && selection().count > 0) select_again();
    hide_unflagged_layers();
    undo_group_end();
    return result;
}

// Without a result only the selection is given back.
void give_back_selection(const CommandLayerState& s) {
    if (s.block_pending == 1) {
        selection().count = 0;
        select_block_insert();
    } else if (selection().count > 0) {
        cmdecho_save_restore(1);
        select_again();
        hide_unflagged_layers();
    }
    // The user's command echo comes back whether or not anything was
    // selected: without a final group nothing else restores it.
    cmdecho_save_restore(0);
}

}  // namespace

int end_model_command() {
    CommandLayerState& s = command_layer_state();
    edit_bracket(2);
    if (entity_capacity() == 0) s.drawing_changed = 0;
    int result = 0;
    bool block_made = false;
    const bool changed = s.drawing_changed == 1;
    if (has_result(s))
        result = write_result(s, block_made);
    else
        give_back_selection(s);
    // The undo to the mark brought the taken-apart insert back; parts that
    // hold no change must not stay on top of it.
    if (s.block_pending == 1 && !block_made && !changed) erase_exploded_parts();
    redraw_overlay();
    edit_bracket(3);
    clear_command_flags(s);
    reset_after_command();
    return result;
}

void reset_after_command() {
    reset_all();
    if (command_layer_state().keep_selection == 1) return;
    free_selection();
    reload_messages();
}

}  // namespace kv
