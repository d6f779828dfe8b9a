// The undo dialog. Paging by number passes the steps in between with a pause
// per slide so that the change can be followed; the pause sleeps rather than
// spinning, and is left out while a script drives the host, where nobody
// watches.
#include "commands/slides/undo_dialog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "ads.h"
#include "commands/dialogs/constraint_dialog.h"
#include "commands/dialogs/dialog_keys.h"
#include "commands/session/history_rows.h"
#include "commands/slides/undo_slides.h"
#include "foundation/dialogs/about_dialog.h"
#include "foundation/dialogs/dialog_helpers.h"
#include "foundation/host_access/system_variables.h"
#include "foundation/runtime/host_release.h"
#include "foundation/settings/settings.h"

namespace kv {
namespace {

constexpr int kHelpTopic = 6;
// Both threshold and sleep length, in seconds: go_to_step sleeps this long after a slide that was
// drawn in less time, and not at all after a slower one.
constexpr double kStepPause = 0.5;
constexpr const char* kNoChanges = "No Changes.";
// The caption of a step that has no text of its own.
constexpr const char* kUntitledStep = "Enter length <2.000>";
constexpr int kTextChars = 40;

// One instance outlives each dialog, because the callbacks receive only a packet and must find
// their data here. The session holds the handle they draw to, accepted tells undo_dialog how the
// dialog ended, and pause, when set, replaces the thread sleep in wait_seconds.
struct UndoDialogState {
    UndoDialogView view;
    DialogSession session;
    std::int32_t accepted = 0;
    PauseFunction pause;
};

UndoDialogState& dialog_state() {
    static UndoDialogState state;
    return state;
}

std::string format_int(const char* format, std::int32_t n) {
    char text[32];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// The slide of step n in the image tile with its captions; 0 when n lies
// beyond the steps made (nothing shown).
int show_undo_step(ads_hdlg dialog, std::int32_t n) {
    UndoDialogView& view = dialog_state().view;
    n = std::abs(n);
    std::string path;
    const bool found = undo_slide_path(n, path) == 1;
    // A step within step_count is shown even without a readable slide: the image stays plain
    // background and the captions are still set. Only a step beyond the count without a slide
    // returns here, with the tiles untouched.
    if (!found && n > view.step_count) return 0;
    short width = 0;
    short height = 0;
    ads_dimensions_tile(dialog, "kvpic", &width, &height);
    ads_start_image(dialog, "kvpic");
    ads_fill_image(0, 0, width, height, tile_background_colour());
    if (found) {
        view.shown_slide = path;
        ads_slide_image(0, 0, width, height, path.c_str());
    }
    ads_end_image();

    char caption[64];
    std::snprintf(caption, sizeof caption, "Undo %d of %d changes.", n, view.step_count);
    ads_set_tile(dialog, "str1", caption);
    std::string label;
    if (undo_step_label(n, label) != 1) label = kUntitledStep;
    ads_set_tile(dialog, "str2", label.c_str());
    view.shown_title = label;
    ads_set_tile(dialog, "kvChange", format_int("%3d", n).c_str());
    ads_set_tile(dialog, "kvMakeSld", format_int("%d", view.make_slides).c_str());
    return 1;
}

// The tile's text read as an integer (0 when it is no number).
int tile_integer(ads_hdlg dialog, const char* key) {
    // Zero-filled, so atoi reads an empty string and gives 0 if no text is written.
    char text[kTextChars] = {};
    ads_get_tile(dialog, key, text, sizeof text);
    return std::atoi(text);
}

// Shows the steps strictly between the shown one and n, one by one, then n.
void go_to_step(ads_hdlg dialog, std::int32_t n) {
    UndoDialogView& view = dialog_state().view;
    const bool pause = host_runs_script() == 0;
    const std::int32_t direction = n > view.shown_step ? 1 : -1;
    // With step 2 shown and n = 5, direction is 1 and passed is 2, so steps 3 and 4 are drawn
    // before 5. From 5 to 4 passed is 0, and for the step already shown it is -1; the loop then
    // does not run and only n is drawn.
    const std::int32_t passed = std::abs(n - view.shown_step) - 1;
    for (std::int32_t i = 1, k = view.shown_step + direction; i <= passed; ++i, k += direction) {
        const auto start = std::chrono::steady_clock::now();
        show_undo_step(dialog, k);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (pause && took.count() < kStepPause) wait_seconds(kStepPause);
    }
    view.shown_step = n;
    show_undo_step(dialog, n);
}

void undo_action(ads_callback_packet* packet) {
    UndoDialogState& state = dialog_state();
    UndoDialogView& view = state.view;
    ads_hdlg dialog = state.session.handle;
    const std::string key = calling_key(packet);
    if (key == "kvpic") {
        slide_dialog(view.shown_title, view.shown_slide);
    } else if (key == "kvUndo") {
        // Stops at 0, the state before the first change, as kvRedo stops at step_count; at either
        // end the same step is drawn again.
        if (view.shown_step > 0) view.shown_step -= 1;
        show_undo_step(dialog, view.shown_step);
    } else if (key == "kvRedo") {
        if (view.shown_step < view.step_count) view.shown_step += 1;
        show_undo_step(dialog, view.shown_step);
    } else if (key == "kvCon") {
        constraint_dialog(1);
    } else if (key == "kvMakeSld") {
        view.make_slides = tile_integer(dialog, "kvMakeSld") != 0 ? 1 : 0;
        write_settings_file();
    } else if (key == "kvChange") {
        // The typed number is brought into 0 to step_count: with 7 steps, 99 goes to 7 and -2 to
        // 0. Text that is no number reads as 0 and so leads to step 0.
        std::int32_t n = tile_integer(dialog, "kvChange");
        if (n < 0) n = 0;
        if (n > view.step_count) n = view.step_count;
        go_to_step(dialog, n);
    }
}

// Serves two tiles. The logo opens the about box and returns early, so that click does not count
// as accepting the step.
void accept_action(ads_callback_packet* packet) {
    UndoDialogState& state = dialog_state();
    if (calling_key(packet) == "kvlogo") {
        about_dialog();
        return;
    }
    if (platform_code() != 1) close_dialog(1, state.session);
    state.accepted = 1;
}

void help_action(ads_callback_packet*) { show_help(kHelpTopic); }

}  // namespace

std::int32_t undo_step_count() { return change_history().undo_count; }

// Searches downwards, so when several rows carry step n the highest is returned. Row 0 is never
// looked at, which leaves 0 free to mean none, and the i < rows test guards against rows_made
// reaching past the vector.
std::int32_t row_of_undo_step(std::int32_t n) {
    const ChangeHistory& h = change_history();
    const auto rows = static_cast<std::int32_t>(h.rows.size());
    for (std::int32_t i = h.rows_made; i >= 1; --i)
        if (i < rows && h.rows[static_cast<std::size_t>(i)].undo_number == n) return i;
    return 0;
}

std::int32_t undo_step_label(std::int32_t n, std::string& out) {
    if (n == 0) {
        out = kNoChanges;
        return 1;
    }
    if (n < 1 || n > undo_step_count()) return 0;
    const std::int32_t row = row_of_undo_step(n);
    if (row == 0) return 0;
    out = change_history().rows[static_cast<std::size_t>(row)].label;
    return 1;
}

std::int32_t undo_dialog(std::int32_t step) {
    UndoDialogState& state = dialog_state();
    state.view.step_count = undo_step_count();
    state.view.shown_step = step;
    // Cleared before opening, so that a dialog that fails to open, or ends without accept_action,
    // gives back the caller's step.
    state.accepted = 0;
    if (open_dialog("kvundo", state.session) == 1) {
        ads_hdlg dialog = state.session.handle;
        for (const char* key : {"kvUndo", "kvChange", "kvRedo", "kvCon", "kvMakeSld", "kvpic"})
            ads_action_tile(dialog, key, undo_action);
        ads_action_tile(dialog, "help", help_action);
        ads_action_tile(dialog, "accept", accept_action);
        ads_action_tile(dialog, "kvlogo", accept_action);
        show_logo_tile(dialog);
        show_undo_step(dialog, state.view.shown_step);
        int status = 0;
        // Blocks until the dialog ends. Meanwhile the callbacks move view.shown_step, which is
        // read below.
        ads_start_dialog(dialog, &status);
        state.session.handle = nullptr;
    }
    // Paging moves shown_step at once, so without acceptance it must be put back here.
    if (state.accepted == 0) state.view.shown_step = step;
    return state.view.shown_step;
}

std::int32_t wait_seconds(double seconds) {
    // The negated comparison also turns away a NaN, which seconds <= 0.0 would let through to the
    // sleep.
    if (!(seconds > 0.0)) return 0;
    const PauseFunction& pause = dialog_state().pause;
    if (pause) {
        pause(seconds);
    } else {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
    return 1;
}

void set_pause_function(PauseFunction pause) { dialog_state().pause = std::move(pause); }

const UndoDialogView& undo_dialog_view() { return dialog_state().view; }

// Assigning a fresh state also drops an installed pause function, so wait_seconds sleeps the
// thread again.
void reset_undo_dialog() { dialog_state() = UndoDialogState{}; }

}  // namespace kv
