// Colour dialog over the colour table: the swatches show the table, which
// the tiles change at once; only an accepted change is applied and written.
#include "foundation/dialogs/colour_dialog.h"

#include "foundation/colours/colours.h"
#include "foundation/dialogs/about_dialog.h"
#include "foundation/dialogs/dialog_helpers.h"
#include "foundation/runtime/host_release.h"

namespace kv {
namespace {

constexpr int kColourHelpTopic = 2;
// The slots that have a swatch in the dialog.
constexpr int kSwatchSlots[] = {kGeometryColour, kPartOriginColour, kRubberBandColour, kNeutralColour,
                                kHighlightColour};

// Shared with the callbacks; accepted and changed are separate so that OK without an edit leaves
// the active colours and the file alone.
struct ColourDialogState {
    DialogSession session;
    int accepted = 0;
    int changed = 0;
};

ColourDialogState& dialog_state() {
    static ColourDialogState state;
    return state;
}

void show_swatch(ads_hdlg dialog, int slot) {
    set_colour_swatch(dialog, colour_slot_key(slot), colour_table().slot[slot]);
}

void show_colour_swatches(ads_hdlg dialog) {
    for (int slot : kSwatchSlots) show_swatch(dialog, slot);
}

// One action serves seven tiles and branches on the tile key: logo, reset, then the colour slots.
// Edits go to the table only, so drawing keeps its active colours until OK.
void colour_tile_action(ads_callback_packet* packet) {
    ColourDialogState& state = dialog_state();
    const std::string_view key = packet->tile;
    ads_set_tile(packet->dialog, "error", "");
    if (key == "kvlogo") {
        about_dialog();
        return;
    }
    if (key == "kvcolrset") {
        set_default_colours(1);
        show_colour_swatches(packet->dialog);
        // Set even when the defaults equal the colours shown, so OK after a reset always writes
        // the file.
        state.changed = 1;
        return;
    }
    const int slot = colour_slot_of_key(key);
    // A key without a slot gives -1, which must not index the table.
    if (slot < 0) return;
    // A working copy, so a cancelled pick leaves the table and the changed mark as they were.
    int colour = colour_table().slot[slot];
    if (pick_colour(colour, RTNIL) != 1) return;
    colour_table().slot[slot] = static_cast<std::int16_t>(colour);
    show_swatch(packet->dialog, slot);
    state.changed = 1;
}

void colour_dialog_accept(ads_callback_packet*) {
    close_dialog(1, dialog_state().session);
    dialog_state().accepted = 1;
}

void colour_help(ads_callback_packet*) { show_help(kColourHelpTopic); }

}  // namespace

int colour_dialog() {
    ColourDialogState& state = dialog_state();
    state.accepted = 0;
    state.changed = 0;
    if (open_dialog("kvcolor", state.session) != 1) return 0;
    ads_hdlg dialog = state.session.handle;
    for (const char* key : {"geomcol", "prtOcol", "rbndcol", "ntrlcol", "kvcolrset", "hilicol", "kvlogo"}) {
        ads_action_tile(dialog, key, colour_tile_action);
    }
    ads_action_tile(dialog, "help", colour_help);
    if (platform_code() != 1) ads_action_tile(dialog, "accept", colour_dialog_accept);
    // Reloading before the swatches are drawn discards edits that a cancelled dialog left in the
    // table.
    load_colour_file();
    show_colour_swatches(dialog);
    show_logo_tile(dialog);
    int status = 0;
    ads_start_dialog(dialog, &status);
    state.session.handle = nullptr;
    if (status == 1) state.accepted = 1;
    if (state.accepted == 1 && state.changed == 1) {
        // Must come before the write: the file text is built from the active colours, not the
        // table, so the opposite order would save the old colours.
        apply_colours();
        write_colour_file();
    }
    return state.accepted;
}

void reset_colour_dialog() { dialog_state() = ColourDialogState{}; }

}  // namespace kv
