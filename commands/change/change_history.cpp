/*
 * Keeps the list of value changes and moves the model back and forth along it. Rows are numbered
 * from 1: those up to count are in force, and those after it up to rows_made are undone and can be
 * redone. A pick adds a row, whose values are edited in the shared working list and copied back
 * when another row is selected. Recording a step then gives the last row its label and undo
 * number. Undo and redo choose the rows of one step, mark what depends on them, re-evaluate the
 * model and move count.
 */
#include "commands/change/change_history.h"

#include <cstdio>

#include "ads.h"
#include "commands/change/value_change.h"
#include "commands/change/value_limit.h"
#include "commands/change/value_prompt.h"
#include "commands/changes/changed_entities.h"
#include "commands/ending/write_back.h"
#include "commands/flags/command_layer_state.h"
#include "commands/loading/entity_loading.h"
#include "commands/session/pick_state.h"
#include "commands/slides/undo_dialog.h"
#include "commands/slides/undo_slides.h"
#include "foundation/core/console_output.h"
#include "foundation/graphics/temporary_graphics.h"
#include "foundation/messages/messages.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/object_registry.h"
#include "model/value_tables.h"

namespace kv {

namespace {

// Converts the signed, 1-based row and value numbers to vector indexes; index 0 stays outside the
// row numbering.
std::size_t at(std::int32_t i) { return static_cast<std::size_t>(i); }

// 1 while KVDIM's own pick loop runs the change (the history holds rows
// while any model command runs; KVDIMM's changes add none).
ChangeRecord& row(std::int32_t i) { return change_history().rows[at(i)]; }

// The not-to-dim flag of the item's entity, 0 when it has none.
std::int32_t not_to_dim_of(ObjectRef item, std::int32_t site) {
    // An item without a valid entity index counts as unflagged, so its entity record is never
    // read.
    const std::int32_t index = object_entity_index(item);
    if (entity_index_ok(site, index) == 0) return 0;
    return (entity_record(index)->flags & ENTITY_NOT_TO_DIMENSION) != 0 ? 1 : 0;
}

// The working list stored into the current row.
void store_working_list(ChangeRecord& r) {
    // Only slots up to working_position are kept: with four values and position 2, the row ends
    // with two values and the second is current. Slot 0 of the row is left as add_change_record
    // set it.
    const WorkingValueList& w = working_values();
    for (std::int32_t k = 1; k <= w.working_position; ++k) r.values[at(k)] = w.slots[at(k)];
    r.value_count = r.current = w.working_position;
}

// The format must take the number, the decimals and the value in that order: " %d>%.*f" with 2, 2
// and 12.5 gives " 2>12.50".
std::string value_text(const char* format, std::int32_t i, const ValueRecord& v) {
    char text[96];
    std::snprintf(text, sizeof text, format, i, v.decimals, v.value);
    return text;
}

}  // namespace

// Appends a row for the first picked dimension and returns 1, or 0 when no dimension is picked or
// the row can't be made.
int add_change_record(PlaneValue pick) {
    ObjectRef item{};
    std::int32_t cursor = 0;
    if (next_picked(ModelType::DIMENSION, &item, &cursor) != 1) return 0;
    ChangeHistory& h = change_history();
    const std::int32_t n = h.count > 0 ? find_ref_last(item, h.items.data(), h.count) : 0;
    ValueRecord first{};
    ValueRecord second{};
    // A dimension without a row in force starts from its saved and its present value; a repeated
    // one continues from the last value of its latest row.
    if (n == 0) {
        ObjectRef key = item;
        get_saved_dimension_value(&key, &first);
        get_dimension_value(&key, &second);
    } else {
        const ChangeRecord& old = row(n);
        first = second = old.values[at(old.value_count)];
    }
    // Undone rows are cut off: after a new change they cannot be redone.
    const std::int32_t new_count = h.count + 1;
    // One element more than the row count, because index 0 is unused. With 5 rows made and 2 in
    // force, the size becomes 4 and the entries of the undone rows go.
    h.items.resize(at(new_count) + 1);
    h.pick_planes.resize(at(new_count) + 1);
    h.items[at(new_count)] = item;
    h.pick_planes[at(new_count)] = pick;
    std::int32_t count = h.count;
    ChangeRecord* r = grow_change_history(h.rows, count);
    if (r == nullptr) return 0;
    h.count = h.rows_made = count;
    r->value_count = 1;
    r->current = 1;
    r->item = item;
    r->not_to_dim = not_to_dim_of(item, -8800);
    r->values[0] = first;
    r->values[1] = second;
    // Must follow the update of count, since select_history_row refuses a number above it. The
    // call also saves the working list of the row left behind.
    if (pick_state().kvdim_active == 1) select_history_row(h.count);
    return 1;
}

void free_change_history() {
    ChangeHistory& h = change_history();
    // Every row made is released, done or undone: rows left behind after
    // undoing every step would be applied by a redo of the next command.
    if (h.rows_made > 0 || h.count > 0 || !h.rows.empty()) {
        h.rows_made = h.count = 0;
        h.items.clear();
        h.pick_planes.clear();
        free_change_rows(h.rows);
    }
    h.current_row = 0;
    if (h.undo_count >= 0) {
        // Runs from 0 to undo_count inclusive, so slide 0 is deleted even when no step was
        // recorded.
        for (std::int32_t i = 0; i <= h.undo_count; ++i) delete_undo_slide(i);
        h.undo_count = 0;
    }
    h.undo_position = 0;
    clear_changed_entities();
}

// Makes row n the one being edited and returns 1. A number out of range or already current returns
// 0 and leaves the working list alone.
int select_history_row(std::int32_t n) {
    ChangeHistory& h = change_history();
    if (n < 1 || n > h.count || n == h.current_row) return 0;
    // The old row is saved before the list is overwritten, or its edits would be lost. A
    // current_row beyond count belongs to a row no longer in force and is not written.
    if (h.current_row >= 1 && h.current_row <= h.count) store_working_list(row(h.current_row));
    h.current_row = n;
    WorkingValueList& w = working_values();
    const ChangeRecord& r = row(n);
    w.working_position = w.working_count = r.value_count;
    for (std::int32_t k = 1; k <= r.value_count; ++k) w.slots[at(k)] = r.values[at(k)];
    return 1;
}

// Starts a new step after the present position and returns its number. With 5 steps made and the
// position at 2, rows up to last_row numbered above 2 lose their slide and number, the new step is
// 3, and slides 4 and 5 are deleted.
std::int32_t open_undo_step(std::int32_t last_row) {
    ChangeHistory& h = change_history();
    if (h.undo_count > h.undo_position) {
        for (std::int32_t i = 1; i <= last_row && i <= h.count; ++i) {
            if (row(i).undo_number <= h.undo_position) continue;
            delete_undo_slide(row(i).undo_number);
            row(i).undo_number = -1;
        }
    }
    const std::int32_t old_count = h.undo_count;
    h.undo_position += 1;
    h.undo_count = h.undo_position;
    // The slides of the steps that can no longer be reached.
    for (std::int32_t n = h.undo_count + 1; n <= old_count || n == h.undo_count + 1; ++n) delete_undo_slide(n);
    return h.undo_count;
}

// Call it after the row is added: the label and number go to the last row in force. With no rows,
// the step is still opened.
void record_undo_step(std::string_view text) {
    ChangeHistory& h = change_history();
    open_undo_step(h.count);
    if (h.count > 0) {
        ChangeRecord& r = row(h.count);
        r.label = std::string(text.substr(0, kChangeLabelLength));
        r.grouped = 0;
        r.undo_number = h.undo_count;
    }
    // Ends the redo range, as the rows beyond count belong to the abandoned branch.
    h.rows_made = h.count;
}

// Moves one step: negative undoes, otherwise redoes. Only -1 and 1 also write the drawing
// entities; other values update the model alone. Returns 0 with a message when there is no step
// that way.
int step_history(std::int32_t direction) {
    ChangeHistory& h = change_history();
    const bool write_back = direction == -1 || direction == 1;
    const bool undo = direction < 0;
    std::int32_t lo = 0;
    std::int32_t hi = 0;
    if (undo) {
        if (h.rows_made <= 0 || h.count <= 0) {
            print_message(103, 0);
            return 0;
        }
        h.undo_position -= 1;
        hi = lo = h.count;
        // Adjacent grouped rows form one step. With rows 3 to 5 grouped and count 5, lo becomes 3,
        // so count ends at 2 while undo_position drops by just 1.
        if (row(h.count).grouped == 1)
            while (lo > 1 && row(lo - 1).grouped == 1) --lo;
    } else {
        if (h.rows_made <= 0 || h.count >= h.rows_made) {
            print_message(102, 0);
            return 0;
        }
        h.count += 1;
        h.undo_position += 1;
        lo = hi = h.count;
        if (row(h.count).grouped == 1)
            while (hi < h.rows_made && row(hi + 1).grouped == 1) ++hi;
    }
    for (std::int32_t i = lo; i <= hi; ++i) {
        ChangeRecord& r = row(i);
        const ObjectRef counterpart = dimension_counterpart(r.item);
        const std::int32_t index = object_entity_index(r.item);
        if (undo) {
            // Undo puts back the flag saved when the row was added; redo clears it.
            if (entity_index_ok(-8800, index) == 1) set_entity_not_to_dim(406, index, r.not_to_dim);
            r.current = 1;
        } else if (entity_index_ok(-8800, index) == 1) {
            set_entity_not_to_dim(407, index, 0);
        }
        mark_dependents(r.item, counterpart);
    }
    // Undoing the first row leaves nothing to reapply. Otherwise count still covers the undone
    // rows during the re-evaluation, with current at their first value, and is lowered afterwards.
    if (undo && lo == 1) h.count = 0;
    restore_and_reapply();
    if (h.count == 0) h.write_saved_lines = 1;
    init_model_objects();
    if (undo) {
        // Points each undone row at its last value again, so a later redo finds the changed value
        // and not the starting one.
        for (std::int32_t i = lo; i <= hi; ++i) row(i).current = row(i).value_count;
        h.count = lo - 1;
    } else {
        h.count = hi;
    }
    if (write_back) update_drawing_entities();
    clear_changed_entities();
    h.write_saved_lines = 0;
    command_layer_state().drawing_changed = h.count > 0 ? 1 : 0;
    return 1;
}

// Lists the working values first, then every row made. A dashed line separates the rows in force
// from the undone ones, whose serials stand in parentheses.
std::string change_history_text() {
    const ChangeHistory& h = change_history();
    const WorkingValueList& w = working_values();
    std::string out = message_text(89) + "\n";
    if (w.working_count > 0) {
        char head[64];
        std::snprintf(head, sizeof head, "->%d <%ld>:", h.current_row,
                      static_cast<long>(value_change_state().edited_item.serial));
        out += head;
        for (std::int32_t i = 1; i <= w.working_count; ++i)
            out += value_text(i == w.working_position ? " %d>%.*f" : " %d)%.*f", i, w.slots[at(i)]);
        out += "\n";
    }
    bool undone = false;
    if (h.count == 0 && h.rows_made > 0) {
        out += "--------------------\n";
        undone = true;
    }
    for (std::int32_t i = 1; i <= h.rows_made && i < static_cast<std::int32_t>(h.rows.size()); ++i) {
        const ChangeRecord& r = row(i);
        char head[64];
        std::snprintf(head, sizeof head, undone ? "%s%d (%ld):" : "%s%d <%ld>:", i == h.current_row ? "->" : "  ", i,
                      static_cast<long>(r.item.serial));
        out += head;
        for (std::int32_t j = 1; j <= r.value_count; ++j) {
            // The ">" marks the value in force. The current row gets none here because its mark is
            // on the working list line above.
            const bool in_force = i <= h.count && i != h.current_row && j == r.current;
            out += value_text(in_force ? " %d>%.*f" : " %d)%.*f", j, r.values[at(j)]);
        }
        out += "\n";
        if (!undone && i == h.count && h.rows_made > i) {
            out += "-------------------- N_UNDOS " + std::to_string(h.undo_count) + "\n";
            undone = true;
        }
    }
    return out;
}

// Called from the value prompt, it prints the list and ignores the step chosen in the dialog;
// otherwise it moves to that step.
void show_change_history() {
    const bool from_prompt = value_prompt_state().history_from_prompt == 1;
    if (from_prompt) print_text(change_history_text());
    ChangeHistory& h = change_history();
    const std::int32_t chosen = undo_dialog(h.undo_position);
    if (from_prompt) {
        redraw_all(0);
        return;
    }
    if (chosen == h.undo_position) return;
    // Whole steps back or forward until the drawing is at the chosen step.
    const std::int32_t direction = chosen < h.undo_position ? -1 : 1;
    // From position 5 to a chosen 2 this makes three undo steps, each written to the drawing, and
    // stops early if one is refused.
    const std::int32_t steps = chosen < h.undo_position ? h.undo_position - chosen : chosen - h.undo_position;
    for (std::int32_t i = 0; i < steps; ++i)
        if (step_history(direction) != 1) break;
    make_dummy_slide();
    redraw_all(0);
}

}  // namespace kv
