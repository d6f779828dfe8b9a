// The KVGUIDE dialog and its buttons.
#include "commands/dialogs/guide_dialog.h"

#include <cstdint>
#include <string>

#include "foundation/colours/colours.h"
#include "foundation/dialogs/about_dialog.h"
#include "foundation/dialogs/dialog_helpers.h"
#include "foundation/dialogs/guide.h"
#include "foundation/runtime/host_release.h"
#include "foundation/settings/settings.h"
#include "host/include/ads_dialogs.h"

namespace kv {
namespace {

// Runs the guide dialog in a loop: a tour button records its number and closes the dialog,
// guide_dialog runs that tour and then opens the dialog again. The On and Off buttons act at once
// and leave the dialog open. The callbacks and the loop share g_state, which outlives each call.
struct GuideDialogState {
    DialogSession session;
    // The tour chosen by the last button; the dialog closes to run it.
    std::int32_t tour = 0;
    std::int32_t accepted = 0;
};
GuideDialogState g_state;

void guide_dialog_action(ads_callback_packet* packet) {
    const std::string key = packet->tile;
    const int tour = key == "kvDimTour" ? 1 : key == "kvOrigTour" ? 2 : key == "kvAllTour" ? 3 : 0;
    if (tour != 0) {
        g_state.tour = tour;
        close_dialog(1, g_state.session);
        return;
    }
    // Tells On from Off by the last two letters: "kvDimOn" gives true, "kvDimOff" ends in "ff" and
    // gives false.
    const bool on = key.size() > 2 && key.compare(key.size() - 2, 2, "On") == 0;
    if (key == "kvDimOn" || key == "kvDimOff") {
        switch_guide_popups(kDimensionPopups.data(), kDimensionPopups.data() + kDimensionPopups.size(), on ? 1 : 0);
    } else if (key == "kvOrigOn" || key == "kvOrigOff") {
        set_guide_flag(kOriginPopup, on ? 1 : 0);
    } else if (key == "kvAllOn" || key == "kvAllOff") {
        set_guide_flag(0, on ? 1 : 0);
    } else {
        return;
    }
    // Written at each switch, not on OK, so leaving with Cancel does not take a switch back.
    write_guide_file();
}

void guide_accept(ads_callback_packet*) {
    close_dialog(1, g_state.session);
    g_state.accepted = 1;
}

void guide_help(ads_callback_packet*) { show_help(kGuideHelpTopic); }

void guide_about(ads_callback_packet*) { about_dialog(); }

}  // namespace

int guide_dialog() {
    load_colour_file();
    read_settings_file();
    show_guide_popup(0, "");
    g_state.accepted = 0;
    while (true) {
        if (open_dialog("kvguide", g_state.session) != 1) return g_state.accepted;
        ads_hdlg dialog = g_state.session.handle;
        ads_action_tile(dialog, "help", guide_help);
        // Where accept is not bound, the result comes from the closing status alone.
        if (platform_code() != 1) ads_action_tile(dialog, "accept", guide_accept);
        ads_action_tile(dialog, "kvlogo", guide_about);
        for (const char* key : {"kvDimTour", "kvOrigTour", "kvAllTour", "kvDimOn", "kvDimOff", "kvOrigOn", "kvOrigOff",
                                "kvAllOn", "kvAllOff"}) {
            ads_action_tile(dialog, key, guide_dialog_action);
        }
        show_logo_tile(dialog);
        int status = 0;
        ads_start_dialog(dialog, &status);
        // The handle is dead once ads_start_dialog returns, so it must not stay in the session.
        g_state.session.handle = nullptr;
        if (g_state.tour == 0) {
            g_state.accepted = status == 1 ? 1 : 0;
            return g_state.accepted;
        }
        run_guide_tour(g_state.tour);
        // Without this, the next OK or Cancel would be taken for another tour and the loop would
        // not end.
        g_state.tour = 0;
    }
}

void reset_guide_dialog() { g_state = GuideDialogState{}; }

}  // namespace kv
