// The movie and the trace. Frames are slides of the drawing, written at
// every frame so that the slide shows it; the player pages through them on
// request only (no timer plays them). Both movies set the model back to the
// state before them when they end.
#include "commands/change/movie.h"

#include <cstdio>
#include <cstdlib>

#include "ads.h"
#include "commands/change/change_history.h"
#include "commands/change/value_limit.h"
#include "commands/change/value_prompt.h"
#include "commands/changes/changed_entities.h"
#include "commands/dialogs/constraint_dialog.h"
#include "commands/dialogs/dialog_keys.h"
#include "commands/ending/write_back.h"
#include "dimensions/styles/value_text.h"
#include "foundation/core/console_output.h"
#include "foundation/dialogs/about_dialog.h"
#include "foundation/dialogs/dialog_helpers.h"
#include "foundation/graphics/temporary_graphics.h"
#include "foundation/messages/messages.h"
#include "foundation/paths/search_paths.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/host_release.h"
#include "foundation/runtime/options_timing.h"
#include "foundation/text/path_text.h"
#include "foundation/units/units.h"
#include "host/include/ads_command.h"
#include "host/include/host_files.h"
#include "model/evaluation.h"
#include "model/value_tables.h"

namespace kv {

// Turns changes of dimension values into numbered slide files and pages through them in a dialog,
// or draws the states between two values over one another as a trace. Both movies take the same
// path: regenerate the model with a value, write it to the drawing, make the slide, show the
// slides, delete them and set the model back. The frame count, labels and shown frame live in one
// static state, which the frame maker fills and the dialog callbacks read and move. Frame 1 is
// made and timed before the settings dialog opens, so that the dialog has a picture and a time per
// frame.
MovieState& movie_state() {
    static MovieState state;
    return state;
}

namespace {

constexpr int kHelpTopic = 6;
constexpr std::int32_t kAngleClass = 103;
constexpr int kTextChars = 40;
// The first colour of a trace, the step between its states, the highest
// colour used and the first colour of each of the three colour groups.
constexpr std::int32_t kTraceFirstColour = 60;
constexpr std::int32_t kTraceColourStep = 20;
constexpr std::int32_t kTraceLastColour = 239;
constexpr std::array<std::int32_t, 3> kTraceGroupColours = {60, 64, 68};

// Carries the open session and the accepted flag between movie_dialog and its callbacks, which are
// plain functions and get nothing but the packet. movie_dialog clears the flag at each opening, so
// an earlier acceptance does not count again.
struct MovieDialogState {
    DialogSession session;
    std::int32_t accepted = 0;
};

MovieDialogState& dialog_state() {
    static MovieDialogState state;
    return state;
}

std::size_t at(std::int32_t i) { return static_cast<std::size_t>(i); }

// Builds the slide name from the frame number alone, such as movie3.sld for frame 3 in the home
// directory, so every movie reuses the same names. False, with the path left as it was, when there
// is no home directory.
bool frame_file(std::int32_t n, std::string& path) {
    std::string home;
    if (home_directory(home) == 0) return false;
    path = join_path(home, "movie" + std::to_string(n) + ".sld");
    return true;
}

// Tests by opening the file for reading, so a slide that exists but cannot be read counts as
// missing.
bool readable(const std::string& path) {
    std::FILE* file = host_fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

// In the command name the dot asks for the built-in command even if it was redefined, and the
// underscore for its English name in any language of the host. RTNONE ends the argument list.
int make_slide(const std::string& path) { return ads_command(RTSTR, "._MSLIDE", RTSTR, path.c_str(), RTNONE); }

// The prompt of the value under edit with the value's text in it.
std::string frame_text(const ValueRecord& v) {
    // Units, scale and message come from the prompt state, not from the record, so that state must
    // already belong to the dimension shown; play_history_movie sets it before its first frame.
    const ValuePromptState& prompt = value_prompt_state();
    std::string shown;
    value_to_text(prompt.value_units, v, shown, prompt.value_scale);
    std::string text;
    insert_into_message(prompt.prompt_message, shown, text);
    return text;
}

// Starts from a zeroed record because the result of the lookup is not passed on: the caller cannot
// tell a failed lookup from a found value.
ValueRecord saved_value(ObjectRef item) {
    ValueRecord v{};
    get_saved_dimension_value(&item, &v);
    return v;
}

void give_value(ObjectRef item, const ValueRecord& v) {
    ObjectRef key = item;
    set_dimension_value(&key, &v);
}

// A value and its secondary value rounded to the value's precision.
void round_value(ValueRecord& v) {
    // The angle class is rounded with the scale switched off, all other classes with it on.
    const std::int32_t use_scale = v.display_class == kAngleClass ? 0 : 1;
    v.value = round_to_decimals(v.decimals, v.value, use_scale);
    v.secondary_value = round_to_decimals(v.decimals, v.secondary_value, use_scale);
}

// The value a fraction of the way from one record to another, rounded to
// the precision of the record it is made from.
ValueRecord between(const ValueRecord& from, const ValueRecord& to, double fraction, const ValueRecord& base) {
    // The base gives everything but the two numbers, including the decimals and display class that
    // round_value reads. From 10 to 20 at fraction 0.25 the value is 12.5 before rounding.
    ValueRecord v = base;
    v.value = from.value + (to.value - from.value) * fraction;
    v.secondary_value = from.secondary_value + (to.secondary_value - from.secondary_value) * fraction;
    round_value(v);
    return v;
}

// The carriage return puts each counter over the one before it, on the same console line.
void print_frame_counter(std::int32_t k, std::int32_t n) {
    char text[64];
    std::snprintf(text, sizeof text, "\rFrame %d of %d <Esc> ", k, n);
    print_text(text);
}

// The 28 blanks cover the 17 fixed characters of the counter and up to 11 digits for its two
// numbers.
void clear_frame_counter() { print_text("\r" + std::string(28, ' ') + "\n"); }

// The item back at the value applied in the prompt, drawn over the drawing.
void show_working_state(ObjectRef item, PlaneValue pick) {
    restore_and_reapply();
    give_value(item, current_working_value());
    init_model_objects();
    draw_change_all_viewports(0, item, pick);
    redraw_overlay();
}

// A frame made once more after a reset and every frame deleted: the last
// slide shows the state the movie leaves.
void clean_out_frames(const std::string& text) {
    // The reset sets the frame count to 0 without deleting any file, so the final call removes
    // just the one slide made here. Frames of the movie itself must be deleted before this runs.
    make_movie_frame(-1, "");
    make_movie_frame(1, text);
    make_movie_frame(-2, "");
}

// The frame in the image tile with its captions; 0 (nothing shown) when its
// slide is missing.
int show_movie_frame(ads_hdlg dialog, std::int32_t n) {
    MovieState& state = movie_state();
    n = std::abs(n);
    std::string path;
    if (movie_frame_path(n, path) != 1) return 0;
    // Path and title are kept in the state because movie_accept opens the larger slide dialog from
    // them when the picture is picked.
    state.shown_slide = path;
    short width = 0;
    short height = 0;
    ads_dimensions_tile(dialog, "kvpic", &width, &height);
    ads_start_image(dialog, "kvpic");
    // The tile is filled first, so nothing of the frame shown before remains around or under the
    // new slide.
    ads_fill_image(0, 0, width, height, 0);
    ads_slide_image(0, 0, width, height, path.c_str());
    ads_end_image();
    char text[600];
    std::snprintf(text, sizeof text, "Frame %d of %d", n, state.frame_count);
    ads_set_tile(dialog, "str1", text);
    // Labels are stored for the first kLabelledFrames frames only; a later frame gets a title made
    // from its number, and the label array is not read beyond its end.
    if (n <= kLabelledFrames) {
        state.shown_title = state.labels[at(n)];
    } else {
        std::snprintf(text, sizeof text, "Frame_id %d of %d", n, state.frame_count);
        state.shown_title = text;
    }
    ads_set_tile(dialog, "str2", state.shown_title.c_str());
    char found[512] = {};
    if (ads_findfile(path.c_str(), found) == RTNORM) {
        std::snprintf(text, sizeof text, "Y Frame: %d FN:%s", n, found);
    } else {
        std::snprintf(text, sizeof text, "N Frame: %d FN:%s", n, path.c_str());
    }
    ads_set_tile(dialog, "error", text);
    return 1;
}

// The time is the wanted count times the measured time of frame 1: 20 frames at 0.25 seconds show
// as 5.000.
void show_frame_count_tiles(ads_hdlg dialog) {
    const MovieState& state = movie_state();
    char text[64];
    std::snprintf(text, sizeof text, "%d", state.frames_wanted);
    ads_set_tile(dialog, "kvNframes", text);
    std::snprintf(text, sizeof text, "%.3f", state.frames_wanted * state.frame_time);
    ads_set_tile(dialog, "kvTime", text);
}

std::string tile_text(ads_hdlg dialog, const char* key) {
    // Zeroed, so a tile that gives nothing reads as empty text, which frames_from_text turns into
    // 0 and the caller ignores.
    char text[kTextChars] = {};
    ads_get_tile(dialog, key, text, sizeof text);
    return text;
}

void movie_action(ads_callback_packet* packet) {
    MovieState& state = movie_state();
    ads_hdlg dialog = dialog_state().session.handle;
    const std::string key = calling_key(packet);
    if (key == "kvCon") {
        constraint_dialog(1);
    } else if (key == "kvNframes" || key == "kvTime") {
        const std::string text = tile_text(dialog, key.c_str());
        const std::int32_t n = frames_from_text(text);
        // Text that gives no valid count leaves the old one, and the refresh below then puts that
        // old count back in the tile.
        if (n > 0) state.frames_wanted = n;
        show_frame_count_tiles(dialog);
        // A count equal to the bound may have been typed as such, so the text is read again and
        // the message appears only when the number typed was greater.
        if (n == kMaxMovieFrames && std::strtod(text.c_str(), nullptr) > kMaxMovieFrames)
            ads_set_tile(dialog, "error",
                         ("A movie has at most " + std::to_string(kMaxMovieFrames) + " frames.").c_str());
    } else if (key == "kvLeft") {
        // Stepping wraps round: left from frame 1 goes to the last frame, and right from the last
        // goes to frame 1. Each step also sets the direction in which the rock button goes on.
        state.shown_frame -= 1;
        if (state.shown_frame < 1) state.shown_frame = state.frame_count;
        state.rock_direction = -1;
        show_movie_frame(dialog, state.shown_frame);
    } else if (key == "kvRight") {
        state.rock_direction = 1;
        state.shown_frame += 1;
        if (state.shown_frame > state.frame_count) state.shown_frame = 1;
        show_movie_frame(dialog, state.shown_frame);
    } else if (key == "kvRock") {
        // Rocking turns at the ends instead of wrapping, and does not show an end frame twice.
        // With 3 frames, going up from 3 gives 4, which becomes 2 with the direction turned, so
        // the run is 1, 2, 3, 2, 1, 2.
        if (state.rock_direction == -1) {
            state.shown_frame -= 1;
            if (state.shown_frame < 1) {
                state.shown_frame = 2;
                state.rock_direction = 1;
            }
        } else {
            state.shown_frame += 1;
            if (state.shown_frame > state.frame_count) {
                state.shown_frame = state.frame_count - 1;
                state.rock_direction = -1;
            }
        }
        show_movie_frame(dialog, state.shown_frame);
    }
}

// Serves three tiles: the picture and the logo open a dialog of their own and leave this one open,
// and any other key closes it as accepted.
void movie_accept(ads_callback_packet* packet) {
    MovieDialogState& dialog = dialog_state();
    const MovieState& state = movie_state();
    const std::string key = calling_key(packet);
    if (key == "kvpic") {
        slide_dialog(state.shown_title, state.shown_slide);
    } else if (key == "kvlogo") {
        about_dialog();
    } else {
        close_dialog(1, dialog.session);
        dialog.accepted = 1;
    }
}

void help_action(ads_callback_packet*) { show_help(kHelpTopic); }

}  // namespace

// Drops the dialog session together with the frame state, so it must not be called while the movie
// dialog is open.
void reset_movie_state() {
    movie_state() = MovieState{};
    dialog_state() = MovieDialogState{};
}

std::int32_t make_movie_frame(std::int32_t n, const std::string& text) {
    MovieState& state = movie_state();
    // Negative numbers are orders, not frames: -1 starts a new count and leaves files alone, -2
    // deletes the counted frames. A movie therefore calls -1 before its first frame and -2 after
    // its last showing.
    if (n == -1) {
        state.labels[0] = " ";
        state.frame_count = 0;
        return 0;
    }
    if (n == -2) {
        for (std::int32_t k = 1; k <= state.frame_count; ++k) delete_movie_frame(k);
        state.frame_count = 0;
        return 0;
    }
    std::string path;
    if (!frame_file(n, path)) return 0;
    // Kept so that a failed frame can be taken out of the count again; the player then pages over
    // the frames that were made and no others.
    const std::int32_t old_count = state.frame_count;
    if (n > state.frame_count) state.frame_count = n;
    // Two identical MSLIDE commands in a row make the slide.
    make_slide(path);
    // Only the result of the second command counts. On failure a partly written file is removed,
    // and -1 tells the movie loops to stop.
    if (make_slide(path) != RTNORM) {
        ads_usrbrk();
        host_remove(path.c_str());
        state.frame_count = old_count;
        return -1;
    }
    // The command can return normally without leaving a slide, so the file itself is checked
    // before the frame counts as made.
    if (!readable(path)) {
        state.frame_count = old_count;
        return -1;
    }
    if (n >= 1 && n <= kLabelledFrames) state.labels[at(n)] = text.substr(0, kFrameLabelLength);
    return 0;
}

std::int32_t movie_frame_path(std::int32_t n, std::string& path) {
    if (!frame_file(n, path)) return 0;
    return readable(path) ? 1 : 0;
}

void delete_movie_frame(std::int32_t n) {
    std::string path;
    if (movie_frame_path(n, path) == 1) host_remove(path.c_str());
}

// Mode 1 asks for the number of frames, any other mode pages through those made. Returns 1 when
// accepted, and 0 when cancelled or when the dialog could not be opened, so a caller treats both
// alike.
std::int32_t movie_dialog(std::int32_t mode, double seconds) {
    MovieState& state = movie_state();
    MovieDialogState& dialog_run = dialog_state();
    state.frame_time = seconds;
    dialog_run.accepted = 0;
    state.shown_frame = 1;
    if (open_dialog(mode == 1 ? "kvmovieset" : "kvmovie", dialog_run.session) != 1) return 0;
    ads_hdlg dialog = dialog_run.session.handle;
    ads_action_tile(dialog, "help", help_action);
    if (platform_code() != 1) ads_action_tile(dialog, "accept", movie_accept);
    if (mode == 1) {
        show_frame_count_tiles(dialog);
        ads_action_tile(dialog, "kvNframes", movie_action);
        ads_action_tile(dialog, "kvTime", movie_action);
    } else {
        for (const char* key : {"kvLeft", "kvRock", "kvRight"}) ads_action_tile(dialog, key, movie_action);
    }
    ads_action_tile(dialog, "kvpic", movie_accept);
    ads_action_tile(dialog, "kvlogo", movie_accept);
    ads_action_tile(dialog, "kvCon", movie_action);
    show_logo_tile(dialog);
    show_movie_frame(dialog, 1);
    int status = 0;
    ads_start_dialog(dialog, &status);
    // ads_start_dialog returns once the dialog has ended, and its handle must not be used after
    // that.
    dialog_run.session.handle = nullptr;
    // Where the accept tile has no callback of its own, acceptance is known from this status
    // alone.
    if (status == 1) dialog_run.accepted = 1;
    return dialog_run.accepted;
}

// Counts upwards from 1 and stops at the first missing number. It runs before a movie because a
// slide left by an earlier one has the same name and would pass the check for a slide just made.
void delete_left_frames() {
    std::string path;
    for (std::int32_t n = 1; movie_frame_path(n, path) == 1; ++n) host_remove(path.c_str());
}

std::int32_t frames_from_text(const std::string& text) {
    // Read as a number and cut to a whole one; a count beyond the bound is
    // taken as the bound.
    const double n = std::strtod(text.c_str(), nullptr);
    // Written as a negated test so that NaN is refused too. Text without a number gives 0 and is
    // refused, as is 0.5, while 12.9 gives 12. The bound is tested before the cast, which would be
    // undefined for a number too large for the integer.
    if (!(n >= 1.0)) return 0;
    if (n > kMaxMovieFrames) return kMaxMovieFrames;
    return static_cast<std::int32_t>(n);
}

void play_value_movie(ObjectRef item, PlaneValue pick) {
    const WorkingValueList& w = working_values();
    // A movie needs two values, the one at the working position and the one before it.
    if (w.working_position <= 1) return;
    delete_left_frames();
    MovieState& state = movie_state();
    reset_user_break();
    timing_trace_counts(2);
    const double t0 = elapsed_seconds();
    const ValueRecord first = w.slots[at(w.working_position)];
    const ValueRecord last = w.slots[at(w.working_position - 1)];

    restore_and_reapply();
    give_value(item, first);
    init_model_objects();
    update_drawing_entities();
    make_movie_frame(-1, "");
    make_movie_frame(1, frame_text(first));
    // Covers the regeneration, the drawing update and the slide of frame 1, and serves as the
    // estimate for each further frame.
    state.frame_time = elapsed_seconds() - t0;
    timing_trace_counts(-2);

    const bool accepted = movie_dialog(1, state.frame_time) == 1;
    if (accepted) {
        const std::int32_t n = state.frames_wanted;
        timing_trace_counts(2);
        // Each frame's value is taken from the first by its own number of
        // steps, so that rounding one frame never shifts the next.
        bool stopped = check_step_break(kRevertStepCode) != 0;
        // With one frame wanted the loop does not run, which also keeps n - 1 from being a zero
        // divisor. After a break or a failed slide the frames already made are still shown.
        for (std::int32_t k = 2; k <= n && !stopped; ++k) {
            print_frame_counter(k, n);
            restore_and_reapply();
            // With 5 frames the fractions are 0.25, 0.5 and 0.75 for frames 2 to 4; frame 5 takes
            // the last value as it stands, free of interpolation and rounding.
            const ValueRecord v =
                k == n ? last : between(first, last, static_cast<double>(k - 1) / static_cast<double>(n - 1), first);
            give_value(item, v);
            init_model_objects();
            // The slide command records what the drawing shows, so the entities must be updated
            // before the frame is made.
            update_drawing_entities();
            if (make_movie_frame(k, frame_text(v)) == -1) stopped = true;
            if (check_step_break(kRevertStepCode) != 0) stopped = true;
        }
        clear_frame_counter();
        timing_trace_counts(-2);
        // Clears the break that may have ended the loop, so that it does not also stop the
        // regeneration that follows.
        reset_user_break();
        show_working_state(item, pick);
        movie_dialog(2, state.frame_time);
    }
    make_movie_frame(-2, "");
    if (!accepted) {
        show_working_state(item, pick);
        clean_out_frames("clean out");
    }
    draw_change_all_viewports(0, item, pick);
    redraw_overlay();
    changed_entity_state().trace_active = 0;
    reset_user_break();
}

void play_history_movie() {
    ChangeHistory& h = change_history();
    if (h.count <= 0) return;
    delete_left_frames();
    MovieState& state = movie_state();
    ChangedEntityState& changed = changed_entity_state();
    // Stays set through every regeneration of this movie, as each row may move different entities,
    // and is cleared at the very end.
    changed.all_entities_changed = 1;
    reset_user_break();
    timing_trace_counts(2);
    const double t0 = elapsed_seconds();

    // Frame 1: the part before every change.
    restore_and_reapply();
    for (std::int32_t i = 1; i <= h.count; ++i) give_value(h.rows[at(i)].item, saved_value(h.rows[at(i)].item));
    init_model_objects();
    update_drawing_entities();
    const ObjectRef last_item = h.rows[at(h.count)].item;
    // The captions follow the last row, so its units, scale and message replace those in the
    // prompt state before frame_text is first called.
    ValuePromptState& prompt = value_prompt_state();
    prompt.value_units = item_value_units(last_item);
    prompt.value_scale = value_scale_factor(last_item);
    prompt.prompt_message = value_prompt_message(last_item);
    make_movie_frame(-1, "");
    const bool first_made = make_movie_frame(1, frame_text(saved_value(last_item))) == 0;
    state.frame_time = elapsed_seconds() - t0;
    timing_trace_counts(-2);

    if (first_made && movie_dialog(1, state.frame_time) == 1) {
        const std::int32_t n = state.frames_wanted;
        timing_trace_counts(2);
        for (std::int32_t k = 2; k <= n; ++k) {
            const double fraction = static_cast<double>(k - 1) / static_cast<double>(n - 1);
            print_frame_counter(k, n);
            restore_and_reapply();
            ValueRecord shown{};
            for (std::int32_t i = 1; i <= h.count; ++i) {
                const ChangeRecord& r = h.rows[at(i)];
                // The end of a row is its current value, not the last one it was given, so values
                // that were undone are not shown.
                const ValueRecord end = r.values[at(r.current)];
                ValueRecord v = end;
                if (k < n) {
                    v = between(saved_value(r.item), end, fraction, end);
                } else {
                    round_value(v);
                }
                give_value(r.item, v);
                // Overwritten by each row, so after the loop it holds the value of the last row,
                // the one the prompt state was set up for.
                shown = v;
            }
            init_model_objects();
            update_drawing_entities();
            if (make_movie_frame(k, frame_text(shown)) == -1) {
                reset_user_break();
                break;
            }
            if (check_step_break(kRevertStepCode) != 0) break;
        }
        clear_frame_counter();
        timing_trace_counts(-2);
        reset_user_break();
        init_model_objects();
        redraw_overlay();
        movie_dialog(2, state.frame_time);
    }
    make_movie_frame(-2, "");

    // Back to the present state of the history, written to the drawing.
    restore_and_reapply();
    // The stored values are given back unrounded; the rounded ones of the last frame must not stay
    // in the model.
    for (std::int32_t i = 1; i <= h.count; ++i) {
        const ChangeRecord& r = h.rows[at(i)];
        give_value(r.item, r.values[at(r.current)]);
    }
    init_model_objects();
    update_drawing_entities();
    clean_out_frames("clean out all");
    redraw_overlay();
    changed.trace_active = 0;
    reset_user_break();
    changed.all_entities_changed = 0;
}

void trace_change(ObjectRef item, PlaneValue pick) {
    const WorkingValueList& w = working_values();
    if (w.working_position <= 1) {
        print_text("\n");
        reset_user_break();
        return;
    }
    reset_user_break();
    const std::int32_t steps = value_prompt_state().trace_steps;
    char text[32];
    std::snprintf(text, sizeof text, "Trace %d: ", steps);
    print_text(text);
    // Starts at the earlier value and is moved on in place after each state is drawn, while q
    // stays untouched for the final draw.
    ValueRecord p = w.slots[at(w.working_position - 1)];
    const ValueRecord q = w.slots[at(w.working_position)];
    // Dividing by steps + 1 leaves the end value to the draw after the loop. With 3 steps from 10
    // to 20 the loop draws 10, 12.5, 15 and 17.5, and 20 follows.
    const double value_step = (q.value - p.value) / (steps + 1);
    const double secondary_step = (q.secondary_value - p.secondary_value) / (steps + 1);

    ChangedEntityState& changed = changed_entity_state();
    changed.trace_active = 1;
    changed.trace_colour = kTraceFirstColour;
    std::size_t group = 0;
    if (check_step_break(kRevertStepCode) == 0) {
        // Each state is drawn over the earlier ones: no redraw in between.
        for (std::int32_t i = 0; i <= steps; ++i) {
            restore_and_reapply();
            give_value(item, p);
            init_model_objects();
            draw_change_all_viewports(0, item, pick);
            p.secondary_value += secondary_step;
            // The colours run 60, 80 and so on to 220; the next would be 240, above the limit, so
            // the second group starts at 64 and the third at 68. That gives 27 different colours
            // before 60 comes round again.
            changed.trace_colour += kTraceColourStep;
            if (changed.trace_colour > kTraceLastColour) {
                group = (group + 1) % kTraceGroupColours.size();
                changed.trace_colour = kTraceGroupColours[group];
            }
            p.value += value_step;
            if (check_step_break(kRevertStepCode) != 0) break;
        }
    }
    // Runs after a break as well, so the model ends at the exact working value and not at a state
    // in between.
    restore_and_reapply();
    give_value(item, q);
    init_model_objects();
    draw_change_all_viewports(0, item, pick);
    redraw_overlay();
    changed.trace_active = 0;
    print_text("\n");
    reset_user_break();
}

}  // namespace kv
