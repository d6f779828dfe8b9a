// Dialog helpers over the host's programmable dialogs. Callbacks tell tiles
// apart by their whole keys (several keys are longer than ten characters).
#include "foundation/dialogs/dialog_helpers.h"

#include <cstdio>

#include "ads_entities.h"
#include "ads_output.h"
#include "foundation/colours/colours.h"
#include "foundation/core/console_output.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/messages/messages.h"
#include "foundation/paths/search_paths.h"
#include "foundation/runtime/host_release.h"
#include "foundation/text/path_text.h"
#include "host_files.h"

namespace kv {
namespace {

// Loads koravix.dcl, opens dialogs from it, draws their image tiles and resolves help topics. A
// caller passes a DialogSession to open_dialog, sets its tiles and callbacks, then runs the
// dialog; a callback ends it through close_dialog, which stores the screen position in the one
// static HelperState, where the next open_dialog reads it. A negative file_id means that the
// dialog file is not loaded, so every unload here is followed by setting it to -1.
constexpr const char* kDialogFileName = "koravix.dcl";
constexpr int kNoDialogFile = 31;
constexpr int kNoDialog = 32;
constexpr int kLogoFillColour = 255;

// The slide viewer's session is kept here because its callback receives nothing but the packet and
// must still find the dialog it has to close.
struct HelperState {
    int x = -1;
    int y = -1;
    DialogSession slide_session;
    int slide_result = 0;
};

HelperState& helper_state() {
    static HelperState state;
    return state;
}

// The code goes into the message first and the file name second, both into the same line.
void report_open_failure(int code) {
    std::string line;
    insert_into_message(105, std::to_string(code), line);
    insert_into_message(0, kDialogFileName, line);
    print_text(line + "\n");
}

// Leaves file_id untouched when neither the support path nor the home directory has the file, so
// the caller sees failure as an id that is still negative.
void load_dialog_file(int& file_id) {
    char found[512] = {};
    if (ads_findfile(kDialogFileName, found) == RTNORM) {
        ads_load_dialog(kDialogFileName, &file_id);
        return;
    }
    std::string home;
    if (!home_directory(home)) return;
    const std::string path = join_path(home, kDialogFileName);
    if (ads_findfile(path.c_str(), found) == RTNORM) ads_load_dialog(found, &file_id);
}

bool platform_has_help(int platform) { return platform == 2 || platform == 3 || platform == 4 || platform == 95; }

// On platform 2 the name depends on the release: 12 gives kvhelp.hlp, 13 and up kvhelp.ahp, and
// anything lower an empty name, which help_request turns into an empty file.
std::string help_file_name(int platform) {
    if (platform == 2) {
        const int release = get_acad_version();
        if (release == 12) return "kvhelp.hlp";
        return release >= 13 ? "kvhelp.ahp" : "";
    }
    return platform_has_help(platform) ? "koravix.hlp" : "";
}

void slide_dialog_action(ads_callback_packet* packet) {
    HelperState& state = helper_state();
    const std::string key = packet->tile;
    if (key == "accept" || key == "kvslide") {
        // Clearing the handle after closing keeps a second callback from ending the same dialog
        // twice.
        if (state.slide_session.handle != nullptr) {
            close_dialog(1, state.slide_session);
            state.slide_session.handle = nullptr;
        }
        state.slide_result = 1;
    } else if (key == "help") {
        show_help(6);
    }
}

}  // namespace

int open_dialog(std::string_view name, DialogSession& session) {
    HelperState& state = helper_state();
    // A file that is still loaded from an earlier opening is used again instead of being loaded a
    // second time.
    if (session.file_id < 0) load_dialog_file(session.file_id);
    if (session.file_id < 0) {
        report_open_failure(kNoDialogFile);
        return 0;
    }
    // Cleared first, because a null handle after the call is the test for a missing dialog; an old
    // handle would pass for success.
    session.handle = nullptr;
    const std::string dialog(name);
    ads_new_positioned_dialog(dialog.c_str(), session.file_id, nullptr, state.x, state.y, &session.handle);
    if (session.handle == nullptr) {
        // No dialog came of this load, so the file is given back and the next attempt starts with
        // a fresh load.
        ads_unload_dialog(session.file_id);
        session.file_id = -1;
        report_open_failure(kNoDialog);
        return 0;
    }
    return 1;
}

int run_dialog(DialogSession& session) {
    int status = 0;
    ads_start_dialog(session.handle, &status);
    session.handle = nullptr;
    // close_dialog has already unloaded the file and set -1 when it ended the dialog with status 0
    // or 1; the test prevents a second unload.
    if (session.file_id >= 0) {
        ads_unload_dialog(session.file_id);
        session.file_id = -1;
    }
    return status;
}

int close_dialog(int status, DialogSession& session) {
    HelperState& state = helper_state();
    const int platform = platform_code();
    // Here the dialog is not ended, the position is not stored and the file stays loaded.
    if (platform == 1) {
        char line[96];
        std::snprintf(line, sizeof line, "\nUNIX: Cancel to exit dialog box: %d\n", session.file_id);
        print_text(line);
        return 1;
    }
    if (platform != 0 && platform != 2 && platform != 3 && platform != 4 && platform != 95) return 1;
    ads_done_positioned_dialog(session.handle, status, &state.x, &state.y);
    // Other statuses leave the file loaded at this point; if the dialog was started by run_dialog,
    // that unloads it on return.
    if (status == 0 || status == 1) {
        ads_unload_dialog(session.file_id);
        session.file_id = -1;
    }
    return 1;
}

void dialog_position(int& x, int& y) {
    x = helper_state().x;
    y = helper_state().y;
}

void forget_dialog_position() {
    helper_state().x = -1;
    helper_state().y = -1;
}

int tile_background_colour() {
    // Before the colour file is first loaded the slot holds a drawing code.
    const int colour = background_colour();
    return colour < 0 ? 0 : colour;
}

// In a tile of 60 by 20 the swatch starts at 4,4 and measures 52 by 12, which leaves 4 pixels on
// each side.
void set_colour_swatch(ads_hdlg dialog, const char* key, int colour) {
    short width = 0;
    short height = 0;
    ads_dimensions_tile(dialog, key, &width, &height);
    ads_start_image(dialog, key);
    ads_fill_image(0, 0, width, height, tile_background_colour());
    ads_fill_image(4, 4, width - 8, height - 8, colour);
    ads_end_image();
}

// Calls the host's acad_colordlg with the current colour. result_type goes into the list as the
// type code after the colour, and the 0 behind it ends the list.
int pick_colour(int& colour, int result_type) {
    resbuf* args = ads_buildlist(RTSTR, "acad_colordlg", RTSHORT, colour, result_type, 0);
    ADS_tools_objget(8, args);
    resbuf* answer = nullptr;
    int picked = 0;
    if (ads_invoke(args, &answer) == RTNORM && answer != nullptr) {
        ADS_tools_objget(9, answer);
        // Starts as the current colour, so an answer of another type, as well as picking the same
        // colour again, counts as nothing picked.
        int value = colour;
        if (answer->restype == RTSHORT) value = answer->resval.rint;
        if (answer->restype == RTLONG) value = static_cast<short>(answer->resval.rlong);
        if (value != colour) {
            colour = value;
            picked = 1;
        }
    }
    // Both lists are released on every path, under the same site numbers they were registered
    // with.
    ADS_tools_relrb(9, &answer);
    ADS_tools_relrb(8, &args);
    return picked;
}

HelpRequest help_request(int topic) {
    constexpr const char* kDosTopics[] = {"KVCOLOR", "KVTIPS", "KVFREQQ", "KVSUPPORT", "KVTUTOR", "KVSET", "KVCEN"};
    constexpr const char* kTopics[] = {
        "Color_Settings", "Tips_For_Effective_Use",    "Frequent_Questions",         "Software_Support_Services",
        "Tutorial",       "Koravista_Settings_Dialog", "Koravista_CenterLine_Dialog"};
    HelpRequest request;
    request.command = topic == 101 ? 3 : topic == 102 ? 261 : topic == 103 ? 4 : 0;
    const int platform = platform_code();
    request.shown = platform_has_help(platform);
    // Only the copy in the module's own folder counts: a help file of the
    // same name elsewhere on the search path is not ours.
    const std::string name = help_file_name(platform);
    std::string home;
    if (!name.empty() && home_directory(home)) {
        const std::string path = join_path(home, name);
        if (host_exists(path.c_str()) == 1) request.file = path;
    }
    // Topic codes 2 to 8 index the tables from 0: topic 6 gives entry 4, "KVTUTOR" on platform 2
    // and "Tutorial" elsewhere. Codes 101 to 103 set only the command and leave the topic empty.
    if (topic >= 2 && topic <= 8) request.topic = (platform == 2 ? kDosTopics : kTopics)[topic - 2];
    return request;
}

int show_help(int topic) {
    const HelpRequest request = help_request(topic);
    if (!request.shown) return 1;
    print_text("\nHelp file \"" + request.file + "\", topic \"" + request.topic + "\", command " +
               std::to_string(request.command) + ".\n");
    // Receives the same values that were just printed; a help file that was not found goes in as
    // an empty name.
    ads_help(request.file.c_str(), request.topic.c_str(), request.command);
    return 1;
}

int show_slide_tile(ads_hdlg dialog, const char* key, std::string_view slide, int fill_colour) {
    short width = 0;
    short height = 0;
    if (ads_dimensions_tile(dialog, key, &width, &height) != RTNORM) return 0;
    ads_start_image(dialog, key);
    // The fill comes before the slide is looked up, so a missing slide leaves a plain coloured
    // tile and the result 0.
    ads_fill_image(0, 0, width, height, fill_colour);
    std::string path;
    const bool found = find_support_file(0, slide, path) == 1;
    const bool drawn = found && ads_slide_image(0, 0, width, height, path.c_str()) == RTNORM;
    ads_end_image();
    return drawn ? 1 : 0;
}

void show_logo_tile(ads_hdlg dialog) {
    std::string path;
    // Checked here first because show_slide_tile would paint the tile even without a slide.
    if (find_support_file(0, "kvlogo.sld", path) != 1) return;
    show_slide_tile(dialog, "kvlogo", "kvlogo.sld", kLogoFillColour);
}

int slide_dialog(const std::string& title, const std::string& slide) {
    HelperState& state = helper_state();
    state.slide_result = 0;
    if (open_dialog("kvslide", state.slide_session) != 1) return 0;
    ads_hdlg dialog = state.slide_session.handle;
    for (const char* key : {"kvslide", "help", "accept", "cancel"}) ads_action_tile(dialog, key, slide_dialog_action);
    ads_set_tile(dialog, "kvfile", title.c_str());
    show_slide_tile(dialog, "kvslide", slide, 0);
    int status = 0;
    ads_start_dialog(dialog, &status);
    // If the callback did not close the dialog, the file id stays in the session and the next
    // open_dialog uses it again.
    state.slide_session.handle = nullptr;
    if (status == 1) state.slide_result = 1;
    return state.slide_result;
}

void reset_dialog_helpers() { helper_state() = HelperState{}; }

}  // namespace kv
