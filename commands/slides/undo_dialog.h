// The undo dialog "kvundo": the slide and the text of every undo step of the
// change history, walked one step at a time or by number (with a short pause
// per slide passed on the way), and the step the user chose.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kv {

// The highest undo step made so far.
std::int32_t undo_step_count();
// The highest row whose last change was recorded by step n; 0 when none.
std::int32_t row_of_undo_step(std::int32_t n);
// The text of step n: "No Changes." for 0, the row's label for a step with a
// row. 1 when written; 0 with nothing written otherwise.
std::int32_t undo_step_label(std::int32_t n, std::string& out);

// Runs the dialog opened at the step; the step shown when it was accepted,
// else the given step.
std::int32_t undo_dialog(std::int32_t step);

// Sleeps the seconds; 0 at once when they are not above 0, else 1.
std::int32_t wait_seconds(double seconds);
// How wait_seconds sleeps (by default the thread sleeps); an empty function
// restores that.
using PauseFunction = std::function<void(double seconds)>;
void set_pause_function(PauseFunction pause);

// What the dialog shows, kept between openings.
struct UndoDialogView {
    std::int32_t step_count = 0;
    std::int32_t shown_step = 0;
    std::int32_t make_slides = 1;
    std::string shown_slide;
    std::string shown_title;
};
const UndoDialogView& undo_dialog_view();

// Back to the state at module load.
void reset_undo_dialog();

}  // namespace kv
