// The change history of a KVDIM command: its rows made, selected and
// stepped through, the numbered undo steps, and the undo, redo and listing
// of the pick loop. The rows themselves (one per picked dimension with
// every value it was given) are commands/session/history_rows.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "commands/session/history_rows.h"
#include "foundation/geometry/axes.h"

namespace kv {

// Adds the row of the first DIMENSION of the picked list; 1 when added.
int add_change_record(PlaneValue pick);
// Drops every row (done and undone), the undo slides and the changed list.
void free_change_history();
// Makes row n current, storing the working list into the old current row.
int select_history_row(std::int32_t n);
// -1 undo, 1 redo, with the write-back; -2 and 2 without. 1 when stepped.
int step_history(std::int32_t direction);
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
