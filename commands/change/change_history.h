// The change history of a KVDIM command: one row per picked dimension with
// every value it was given, numbered undo steps, and the undo, redo and
// listing of the pick loop.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/geometry/axes.h"
#include "model/refs/object_ref.h"
#include "model/value_records.h"

namespace kv {

struct ChangeRecord {
    std::int32_t value_count = 0;
    // The value in force (1-based).
    std::int32_t current = 0;
    // The undo step of the row's last change; -1 when its slide was dropped.
    std::int32_t undo_number = 0;
    // The item's entity's not-to-dim flag when the row was made.
    std::int32_t not_to_dim = 0;
    // 1 for clean-up rows: undone and redone with the rows before them.
    std::int32_t grouped = 0;
    ObjectRef item{};
    // Slot 0: the value before the row's first change; 1..15 the values given.
    std::array<ValueRecord, 16> values{};
    // The description of the change in the undo dialog (at most 103 chars).
    std::string label;
};

inline constexpr std::int32_t kChangeLetterCount = 23;
inline constexpr std::size_t kChangeLabelLength = 103;

struct ChangeHistory {
    // Rows, items and pick planes from 1 (slot 0 unused), rows_made of each.
    std::vector<ChangeRecord> rows;
    std::vector<ObjectRef> items;
    std::vector<PlaneValue> pick_planes;
    // Rows 1..count are applied; count+1..rows_made can be redone.
    std::int32_t count = 0;
    std::int32_t rows_made = 0;
    // The row under edit in the value prompt; 0 none.
    std::int32_t current_row = 0;
    std::int32_t undo_count = 0;
    std::int32_t undo_position = 0;
    // 1 while a step back to an empty history writes lines from saved values.
    std::int32_t write_saved_lines = 0;
};
ChangeHistory& change_history();
void reset_change_history();

// Adds the row of the first DIMENSION of the picked list; 1 when added.
int add_change_record(PlaneValue pick);
// Raises the count by one and makes room for rows 0..count; the new row.
ChangeRecord* grow_change_history(std::vector<ChangeRecord>& rows, std::int32_t& count);
void free_change_rows(std::vector<ChangeRecord>& rows);
// Drops every row (done and undone), the undo slides and the changed list.
void free_change_history();
int has_change_history();
// Makes row n current, storing the working list into the old current row.
int select_history_row(std::int32_t n);
char change_letter(std::int32_t n);
// -1 undo, 1 redo, with the write-back; -2 and 2 without. 1 when stepped.
int step_history(std::int32_t direction);
int is_grouped_row(std::int32_t n);
// The undo-step bookkeeping of an accepted value prompt.
void record_undo_step(std::string_view text);
// Opens a new undo step after the undo position: the steps beyond it are
// dropped (the rows 1..last_row that belong to them lose their number and
// slide) and the new step is position + 1, also the new count. Its number.
std::int32_t open_undo_step(std::int32_t last_row);
// The history listing and the undo dialog.
void show_change_history();
// The listing as show_change_history prints it.
std::string change_history_text();

}  // namespace kv
