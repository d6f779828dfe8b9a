// The settings dialog closes itself to run a nested dialog and reopens
// afterwards; every opening reads kvset.dat again, so edits made before a
// visit to the centre-line or colour dialog are not kept.
#include "commands/dialogs/settings_dialog.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ads.h"
#include "commands/dialogs/centre_line_dialog.h"
#include "commands/dialogs/dialog_keys.h"
#include "foundation/dialogs/about_dialog.h"
#include "foundation/dialogs/colour_dialog.h"
#include "foundation/dialogs/dialog_helpers.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/runtime/host_release.h"
#include "foundation/settings/settings.h"

namespace kv {
namespace {

// Lets the user edit the working copy of the settings and applies and writes it only on
// acceptance. settings_dialog calls run_once in a loop; each round binds the callbacks, reloads
// the file and fills the tiles. The callbacks change the working copy directly and leave requests
// in one shared state, which the loop examines after the dialog has closed.
constexpr int kHelpTopic = 7;
constexpr int kToleranceWidth = 14;
constexpr int kToleranceDecimals = 8;
constexpr int kToleranceChars = 64;

struct SettingsDialogState {
    DialogSession session;
    std::int32_t accepted = 0;
    std::int32_t centre_line_requested = 0;
    std::int32_t colours_requested = 0;
};

SettingsDialogState& dialog_state() {
    // Lives across calls, so settings_dialog has to clear the acceptance left by an earlier one.
    static SettingsDialogState state;
    return state;
}

// Pairs a tile key with the switch it edits, through a pointer to member. Showing, storing and
// binding all walk kToggles, so a new switch tile needs just one more row there.
struct ToggleTile {
    const char* key;
    std::int32_t SettingSwitches::*field;
};
constexpr ToggleTile kToggles[] = {
    {"alleqsiz", &SettingSwitches::assoc_flag},       {"alleqdim", &SettingSwitches::assoc_dims},
    {"processblk", &SettingSwitches::block_flag},     {"processpln", &SettingSwitches::polyl_flag},
    {"processusr", &SettingSwitches::user_text_flag},
};

void show_tolerances(ads_hdlg dialog) {
    const WorkingSettings& working = settings_state().working;
    char text[kToleranceChars];
    format_tolerance(working.up_length_tol, text, sizeof text);
    ads_set_tile(dialog, "lengthtol", text);
    format_tolerance(working.angle_tol, text, sizeof text);
    ads_set_tile(dialog, "angletol", text);
}

void show_settings(ads_hdlg dialog) {
    const SettingSwitches& switches = settings_state().working.switches;
    // Large enough for any 32-bit value: at most 11 characters and the terminator.
    char text[16];
    for (const ToggleTile& toggle : kToggles) {
        std::snprintf(text, sizeof text, "%d", switches.*toggle.field);
        ads_set_tile(dialog, toggle.key, text);
    }
    show_tolerances(dialog);
}

void toggle_action(ads_callback_packet* packet) {
    const std::string key = calling_key(packet);
    SettingSwitches& switches = settings_state().working.switches;
    for (const ToggleTile& toggle : kToggles) {
        // Goes straight into the working copy; a key that matches no row changes nothing.
        if (key == toggle.key) switches.*toggle.field = calling_value(packet);
    }
}

// Why a tolerance box's text is refused, or null when `value` (its number)
// is taken; the same ranges and messages as the setting prompts and the
// settings file.
std::string tolerance_refusal(const char* text, bool angle, double& value) {
    ads_real distance = 0.0;
    char* stop = nullptr;
    value = std::strtod(text, &stop);
    // Both parsers must accept the text, but the number used is the one from strtod; distance is
    // only a by-product of the check. Empty text fails because strtod then leaves stop at the
    // start.
    if (ads_distof(text, -1, &distance) != RTNORM || stop == text) return "Requires numeric value.";
    // -0.5 is refused here, while an infinite value passes on to real_setting_refusal.
    if (std::isfinite(value) && value < 0.0) return "Requires positive values only.";
    // 0 is taken as the prompts take it: the length tolerance is raised to
    // the lower one, the angle in force is kept.
    if (value == 0.0) return {};
    const char* why = real_setting_refusal(angle ? RealSetting::Angle : RealSetting::UpperLength, value);
    if (why == nullptr) return {};
    std::string message = why;
    // The cast keeps toupper defined for characters with a negative char value.
    message[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(message[0])));
    return message + ".";
}

void tolerance_action(ads_callback_packet* packet) {
    ads_hdlg dialog = dialog_state().session.handle;
    // A callback without an open dialog has no tiles to answer to, so nothing is stored either.
    if (dialog == nullptr) return;
    const std::string key = calling_key(packet);
    const bool angle = key == "angletol";
    const char* text = packet != nullptr && packet->value != nullptr ? packet->value : "";
    double value = 0.0;
    const std::string refusal = tolerance_refusal(text, angle, value);
    // Also runs for an accepted value, whose empty text clears the message of an earlier refusal.
    ads_set_tile(dialog, "error", refusal.c_str());
    if (refusal.empty()) {
        WorkingSettings& working = settings_state().working;
        if (!angle) {
            // An entered 0 becomes lo_length here, so the upper tolerance is not stored below the
            // lower one.
            working.up_length_tol = std::max(value, geometry_tolerances().lo_length);
        } else if (value > 0.0) {
            working.angle_tol = value;
        }
    }
    // A refused text is replaced by the value in force.
    show_tolerances(dialog);
}

void button_action(ads_callback_packet* packet) {
    SettingsDialogState& state = dialog_state();
    const std::string key = calling_key(packet);
    if (key == "kvsetrset") {
        reset_settings(3);
        // The reset changes the settings, not the tiles, so an open dialog has to be filled again.
        if (state.session.handle != nullptr) show_settings(state.session.handle);
    } else if (key == "kvlogo") {
        about_dialog();
    } else if (key == "setcenter") {
        close_dialog(1, state.session);
        // The dialog closes with 1, just as for OK; this flag is what lets settings_dialog tell
        // the two apart.
        state.centre_line_requested = 1;
    } else if (key == "setcolors") {
        close_dialog(1, state.session);
        state.colours_requested = 1;
    }
}

void accept_action(ads_callback_packet*) {
    SettingsDialogState& state = dialog_state();
    close_dialog(1, state.session);
    state.accepted = 1;
}

void help_action(ads_callback_packet*) { show_help(kHelpTopic); }

void bind_tiles(ads_hdlg dialog) {
    for (const char* key : {"kvsetrset", "setcenter", "setcolors", "kvlogo"})
        ads_action_tile(dialog, key, button_action);
    ads_action_tile(dialog, "help", help_action);
    // When accept is left unbound, accept_action does not run and settings_dialog relies on the
    // closing status instead.
    if (platform_code() != 1) ads_action_tile(dialog, "accept", accept_action);
    for (const ToggleTile& toggle : kToggles) ads_action_tile(dialog, toggle.key, toggle_action);
    for (const char* key : {"lengthtol", "angletol"}) ads_action_tile(dialog, key, tolerance_action);
}

// One opening of the dialog; the status it ended with, -1 when it could not
// be opened.
int run_once() {
    SettingsDialogState& state = dialog_state();
    if (open_dialog("kvset", state.session) != 1) return -1;
    ads_hdlg dialog = state.session.handle;
    bind_tiles(dialog);
    // Has to come before show_settings, which fills the tiles from the working copy.
    read_settings_file();
    show_settings(dialog);
    show_logo_tile(dialog);
    return run_dialog(state.session);
}

}  // namespace

void format_tolerance(double value, char* out, int size) {
    // The width pads on the left: 0.5 becomes four blanks and "0.50000000", 14 characters in all.
    // Longer text is cut to fit, so size must be the true length of the buffer.
    std::snprintf(out, static_cast<std::size_t>(size), "%*.*lf", kToleranceWidth, kToleranceDecimals, value);
}

std::int32_t settings_dialog() {
    SettingsDialogState& state = dialog_state();
    state.accepted = 0;
    for (;;) {
        const int status = run_once();
        // Also reached when the dialog cannot be reopened after a nested one; it returns before
        // anything is applied or written.
        if (status < 0) return state.accepted;
        // The requests are tested before the status, since a nested-dialog button also closes with
        // 1 and would otherwise count as acceptance. Each flag is cleared before its dialog runs,
        // so the next closing is not taken for the same request.
        if (state.centre_line_requested == 1) {
            state.centre_line_requested = 0;
            centre_line_dialog();
            continue;
        }
        if (state.colours_requested == 1) {
            state.colours_requested = 0;
            colour_dialog();
            continue;
        }
        // Acceptance can come from accept_action or from the status alone, which covers the
        // platform where accept is not bound.
        if (status == 1) state.accepted = 1;
        if (state.accepted == 1) {
            apply_settings();
            write_settings_file();
        }
        return state.accepted;
    }
}

// Replaces the session together with the flags, so call it only while no settings dialog is open.
void reset_settings_dialog() { dialog_state() = SettingsDialogState{}; }

}  // namespace kv
