// Each run of a constraint dialog keeps its own frame (variant, open dialog,
// accepted flag) on a stack: the callbacks always act on the dialog in
// front, and a nested dialog that is accepted never counts as the
// acceptance of the page under it, so a page left by cancel writes nothing.
#include "commands/dialogs/constraint_dialog.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/dialogs/dialog_keys.h"
#include "foundation/dialogs/dialog_helpers.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/runtime/options_timing.h"
#include "foundation/settings/settings.h"
#include "model/dependency_levels.h"

namespace kv {
namespace {

// Shows the constraint option pages and the feature viewer, which can be opened from one another.
// constraint_dialog puts a frame on the stack, opens the dialog for its variant, fills and binds
// the tiles, and waits until it ends. Callbacks work on the frame on top, so one set of them
// serves the five variants. Switches take effect when clicked, and the settings file is written
// only after an accepted page other than the viewer.
constexpr int kFeatureViewer = 4;
constexpr int kHelpTopic = 7;
constexpr std::size_t kFeatureNameChars = 10;

// Indexed by variant; entry 0 is a filler, since constraint_dialog refuses variants outside 1 to
// 5.
constexpr std::array<const char*, 6> kDialogNames = {"", "kvcon1", "kvconC", "kvconD", "kvconF", "kvcon2"};
// The option group whose defaults "kvcondeflt" restores; 0 for none.
constexpr std::array<int, 6> kGroups = {0, 1, 2, 3, 0, 0};
constexpr std::array<const char*, 7> kFeatureKeys = {"flange", "pully", "drillpt", "fillet",
                                                     "pslot",  "csink", "sldrcrk"};

struct Frame {
    std::int32_t variant = 0;
    DialogSession session;
    std::int32_t accepted = 0;
};

// The frames are local variables of the running constraint_dialog calls; the stack only points to
// them and owns none.
struct ConstraintDialogState {
    std::vector<Frame*> open;  // the dialog in front last
    std::string feature;       // the feature the viewer shows
};

ConstraintDialogState& dialog_state() {
    static ConstraintDialogState state;
    return state;
}

// Null when no dialog runs, which callers must test.
Frame* front() { return dialog_state().open.empty() ? nullptr : dialog_state().open.back(); }

// next_listed_option moves the index on to the next listed option and fills in its value, so
// starting from 0 walks through the whole list.
std::vector<int> listed_options() {
    std::vector<int> options;
    int index = 0;
    int value = 0;
    while (next_listed_option(index, value) == 1) options.push_back(index);
    return options;
}

void set_text(ads_hdlg dialog, const std::string& key, const char* text) { ads_set_tile(dialog, key.c_str(), text); }

void refresh(ads_hdlg dialog) {
    char text[64];
    for (const int n : listed_options()) {
        const std::string number = std::to_string(n);
        // Starting one below n makes the next listed option n itself, which yields its current
        // value.
        int index = n - 1;
        int value = 0;
        next_listed_option(index, value);
        std::snprintf(text, sizeof text, "%d", value);
        set_text(dialog, "con" + number, text);
        std::snprintf(text, sizeof text, "%5d", get_counter(n));
        set_text(dialog, "ncon" + number, text);
        std::snprintf(text, sizeof text, "%.3lf", option_elapsed(n));
        set_text(dialog, "tcon" + number, text);
    }
    const AdsCallCounters& counters = ads_counters();
    // The off-plane vertex count of the polyline reader is not kept yet.
    std::snprintf(text, sizeof text, "g%d d%d n%d", counters.total_got, counters.live, 0);
    set_text(dialog, "MemChck", text);
    std::snprintf(text, sizeof text, "%d", level_state().cycle_count);
    set_text(dialog, "nCycles", text);
    std::snprintf(text, sizeof text, "%d", level_state().maximum_level);
    set_text(dialog, "nLevels", text);
    // The argument -1 asks for the time of the whole load instead of that of one option.
    format_load_seconds(option_elapsed(-1), text, sizeof text);
    set_text(dialog, "tcontot", text);
}

void accept_action(ads_callback_packet* packet) {
    Frame* frame = front();
    // Cancel and the logo are bound to this action too, but leave here, so they never mark the
    // frame as accepted.
    if (frame == nullptr || calling_key(packet) != "accept") return;
    close_dialog(1, frame->session);
    frame->accepted = 1;
}

void open_nested(std::int32_t variant) {
    // The result is dropped on purpose: the frame below keeps its own accepted flag.
    constraint_dialog(variant);
    // The page under it is in front again; its figures may have changed.
    if (Frame* frame = front(); frame != nullptr && frame->session.handle != nullptr) refresh(frame->session.handle);
}

void main_action(ads_callback_packet* packet) {
    Frame* frame = front();
    if (frame == nullptr) return;
    const std::string key = calling_key(packet);
    for (const char* feature : kFeatureKeys) {
        if (key_begins_with(key, feature)) {
            // The viewer takes its title and slide from this name, so it must be set before the
            // viewer opens.
            dialog_state().feature = key.substr(0, kFeatureNameChars);
            open_nested(kFeatureViewer);
            return;
        }
    }
    // A click on the picture closes the viewer with status 1; that counts as accepted but writes
    // no settings.
    if (key_begins_with(key, "kvpic")) {
        close_dialog(1, frame->session);
        return;
    }
    if (key_begins_with(key, "con")) {
        // The number follows the prefix: con12 switches option 12 to the tile's new value.
        set_option(std::atoi(key.c_str() + 3), calling_value(packet));
        return;
    }
    if (key == "kvconrset") {
        read_settings_file();
        refresh(frame->session.handle);
    } else if (key == "kvcondeflt") {
        const int group = kGroups[static_cast<std::size_t>(frame->variant)];
        // A negative number addresses a group instead of one option: variant 3 passes -3. Variants
        // of group 0 are only redrawn.
        if (group != 0) set_option(-group, 1);
        refresh(frame->session.handle);
    } else if (key == "kvsetconC") {
        open_nested(2);
    } else if (key == "kvsetconD") {
        open_nested(3);
    } else if (key == "kvconset") {
        open_nested(5);
    }
}

void help_action(ads_callback_packet*) { show_help(kHelpTopic); }

void bind_tiles(ads_hdlg dialog, std::int32_t variant) {
    for (const int n : listed_options()) ads_action_tile(dialog, ("con" + std::to_string(n)).c_str(), main_action);
    for (const char* key : {"kvpic", "kvconrset", "kvcondeflt", "kvsetconC", "kvsetconD", "kvconset"}) {
        ads_action_tile(dialog, key, main_action);
    }
    ads_action_tile(dialog, "help", help_action);
    for (const char* key : {"accept", "cancel", "kvlogo"}) ads_action_tile(dialog, key, accept_action);
    // The viewer shows one slide and has no feature buttons to bind, so it leaves before the loop
    // over the features.
    if (variant == kFeatureViewer) {
        const std::string& feature = dialog_state().feature;
        ads_set_tile(dialog, "str1", feature.c_str());
        show_slide_tile(dialog, "kvpic", feature + ".sld", 0);
        return;
    }
    for (const char* feature : kFeatureKeys) {
        show_slide_tile(dialog, feature, std::string(feature) + ".sld", 0);
        ads_action_tile(dialog, feature, main_action);
    }
}

// Pops the frame however the run ends.
class FrameGuard {
public:
    // Nested runs end in reverse order, so the frame popped by the destructor is the one pushed
    // here.
    explicit FrameGuard(Frame& frame) { dialog_state().open.push_back(&frame); }
    ~FrameGuard() { dialog_state().open.pop_back(); }
    FrameGuard(const FrameGuard&) = delete;
    FrameGuard& operator=(const FrameGuard&) = delete;
};

}  // namespace

// 7.25 gives "7.250", 42.5 gives "42.50" and 128 gives "128.0". The limits are tested before
// rounding, and text beyond the given size is cut.
void format_load_seconds(double seconds, char* out, int size) {
    const char* format = seconds < 10.0 ? "%5.3lf" : seconds < 100.0 ? "%5.2lf" : "%5.1lf";
    std::snprintf(out, static_cast<std::size_t>(size), format, seconds);
}

std::int32_t constraint_dialog(std::int32_t variant) {
    if (variant < 1 || variant > 5) return 0;
    Frame frame;
    frame.variant = variant;
    // The guard comes before the opening, so a dialog that fails to open also leaves the stack as
    // it was.
    const FrameGuard guard(frame);
    if (open_dialog(kDialogNames[static_cast<std::size_t>(variant)], frame.session) != 1) return 0;
    ads_hdlg dialog = frame.session.handle;
    // The viewer does not read the file, so looking at a feature leaves the switches of the page
    // under it alone.
    if (variant != kFeatureViewer) read_settings_file();
    refresh(dialog);
    bind_tiles(dialog, variant);
    show_logo_tile(dialog);
    const int status = run_dialog(frame.session);
    // Catches a dialog that ended with status 1 without accept_action having set the flag.
    if (status == 1) frame.accepted = 1;
    if (frame.accepted == 1 && variant != kFeatureViewer) write_settings_file();
    return frame.accepted;
}

std::int32_t current_constraint_variant() {
    const Frame* frame = front();
    return frame == nullptr ? 0 : frame->variant;
}

// Call this only when no dialog runs: a live guard would later pop from an empty stack.
void reset_constraint_dialog() { dialog_state() = ConstraintDialogState{}; }

}  // namespace kv
