// The slides of the undo steps of a KVDIM command: one per step, kept in
// the home directory until the history is cleared, and the dummy slide that
// refreshes the screen after an undo or redo in the pick loop.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

// The slide of undo step n ("undo<n>.sld" in the home directory).
void make_undo_slide(std::int32_t n);
// The slide of the current undo step.
void make_current_undo_slide();
// A slide made and deleted at once, which redraws the screen.
void make_dummy_slide();
// The path of step n's slide in path; 1 when the slide can be read.
std::int32_t undo_slide_path(std::int32_t n, std::string& path);
// Deletes step n's slide when there is one.
void delete_undo_slide(std::int32_t n);

}  // namespace kv
