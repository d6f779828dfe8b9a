// The slides of the undo steps of a KVDIM command: one per step, shown in
// the undo dialog, and the dummy slide that refreshes the screen after an
// undo or redo in the pick loop.
#pragma once

#include <cstdint>

namespace kv {

// The slide of undo step n.
void make_undo_slide(std::int32_t n);
// The slide of the current undo step.
void make_current_undo_slide();
// A slide made and deleted at once, which redraws the screen.
void make_dummy_slide();

}  // namespace kv
