// The selection a model command takes before it needs it: the objects the
// user picked before typing the command (the implied selection), taken when
// the editing bracket opens so that they survive the bracket's undo mark, or
// the parts of an exploded insert (the previous selection).
// The selection of drawing objects uses and frees it.
#pragma once

#include <cstdint>

#include "host/include/ads_types.h"

namespace kv {

struct PendingSelection {
    ads_name set = {0, 0};
    // 1 while `set` holds a selection.
    std::int32_t have_pending_selection = 0;
    // The explode of a lone insert turns it off while it opens the bracket
    // again, so that the exploded parts are not replaced.
    std::int32_t implied_selection_enabled = 1;
};
PendingSelection& pending_selection();

// When enabled, takes the host's implied selection as the pending one.
void select_implied();
// Takes the host's previous selection as the pending one; the host's status.
int select_previous();
// Hands the pending selection over into set, which the caller then owns and
// frees; false, with set untouched, when none is pending.
bool take_pending_selection(ads_name set);

// Back to the state at module load.
void reset_pending_selection();

}  // namespace kv
