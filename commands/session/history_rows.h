// The rows of the change history of a KVDIM command, which the value
// change, the change display, the undo slides and the history read: one row
// per picked dimension with every value it was given, and the numbering of
// the undo steps. Stepping through them is commands/change/change_history.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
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

// Raises the count by one and makes room for rows 0..count; the new row.
ChangeRecord* grow_change_history(std::vector<ChangeRecord>& rows, std::int32_t& count);
void free_change_rows(std::vector<ChangeRecord>& rows);
int has_change_history();
char change_letter(std::int32_t n);
int is_grouped_row(std::int32_t n);

}  // namespace kv
