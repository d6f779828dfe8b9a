// About dialog: three text tiles from the release lines, OK, help and logo.
#include "foundation/dialogs/about_dialog.h"

#include "foundation/host_access/system_variables.h"

#include <string>

#include "foundation/dialogs/dialog_helpers.h"
#include "foundation/host_layer/host_layer_services.h"
#include "foundation/runtime/host_release.h"

namespace kv {
namespace {

constexpr int kAboutHelpTopic = 101;

// Kept outside about_dialog because the tile callbacks receive only the host's packet and must
// reach the session and the result some other way.
struct AboutState {
    DialogSession session;
    int accepted = 0;
};

AboutState& about_state() {
    static AboutState state;
    return state;
}

void about_action(ads_callback_packet*) {
    close_dialog(1, about_state().session);
    about_state().accepted = 1;
}

void about_help(ads_callback_packet*) { show_help(kAboutHelpTopic); }

}  // namespace

int about_dialog() {
    AboutState& state = about_state();
    // The state outlives each call, so an earlier OK is cleared first; a dialog that fails to open
    // then answers 0.
    state.accepted = 0;
    make_version_lines();
    // The " f" marks a build that keeps the strings of system variables.
    const std::string version = version_text() + (getvar_strings_released() != 1 ? " f" : "");
    if (open_dialog("kvabout", state.session) != 1) return state.accepted;
    ads_hdlg dialog = state.session.handle;
    ads_set_tile(dialog, "version", version.c_str());
    ads_set_tile(dialog, "acadver", use_line().c_str());
    ads_set_tile(dialog, "cpright", notice_text().c_str());
    // On platform 1 no action is set for OK, and the result comes from the status test after
    // ads_start_dialog alone.
    if (platform_code() != 1) ads_action_tile(dialog, "accept", about_action);
    ads_action_tile(dialog, "help", about_help);
    show_logo_tile(dialog);
    int status = 0;
    ads_start_dialog(dialog, &status);
    // ads_start_dialog returns once the dialog has ended, so the handle is dropped to keep later
    // code from using it.
    state.session.handle = nullptr;
    if (status == 1) state.accepted = 1;
    return state.accepted;
}

void reset_about_dialog() { about_state() = AboutState{}; }

}  // namespace kv
