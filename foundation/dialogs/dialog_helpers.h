// Opening and closing the module's dialogs from koravix.dcl at one
// remembered position, colour swatches and the host's colour picker, the
// help report, the logo tile every dialog shows, and the slide viewer.
#pragma once

#include <string>
#include <string_view>

#include "host/include/ads_dialogs.h"

namespace kv {

// What a caller keeps of its dialog: the loaded dialog file (-1 when not
// loaded) and the open dialog.
struct DialogSession {
    int file_id = -1;
    ads_hdlg handle = nullptr;
};

// Loads koravix.dcl when needed and opens the named dialog at the remembered
// position. 1 when it is open; 0 after message 105 (code 31: no dialog
// file, 32: no such dialog, the file unloaded again).
int open_dialog(std::string_view name, DialogSession& session);
// Runs the open dialog until it is done and gives its status. The handle is
// cleared; a dialog left without close_dialog (Esc) unloads the dialog file,
// which is not needed until the next opening.
int run_dialog(DialogSession& session);
// Ends the dialog with the status and remembers where it was; statuses 0
// and 1 also unload the dialog file. On platform 1 it only reports. 1.
int close_dialog(int status, DialogSession& session);
// Where the next dialog opens (-1, -1: the host's default position).
void dialog_position(int& x, int& y);
void forget_dialog_position();

// The colour image tiles are drawn on: the colour table's background, 0
// before the colour file was first loaded.
int tile_background_colour();
// Paints the tile in the background colour with a swatch of the colour
// inside a 4-pixel margin.
void set_colour_swatch(ads_hdlg dialog, const char* key, int colour);
// Offers the host's colour dialog; 1 with the colour changed when another
// one was picked, else 0.
int pick_colour(int& colour, int result_type);

// Reports the help file (from the home directory only) and the topic of a
// help topic code on the text screen; opens nothing. 1.
int show_help(int topic);
// The help file name, topic name and help command of a topic code on the
// current platform and release; the file is a full path in the home
// directory, empty when it is not there.
struct HelpRequest {
    std::string file;
    std::string topic;
    int command = 0;
    bool shown = false;  // false on platforms without help
};
HelpRequest help_request(int topic);

// Fills the image tile "kvlogo" with the slide kvlogo.sld on colour 255;
// a logo that is not found leaves the tile as it is.
void show_logo_tile(ads_hdlg dialog);
// Fills an image tile with a colour and draws the slide found by name over
// it; 1 when the slide was drawn.
int show_slide_tile(ads_hdlg dialog, const char* key, std::string_view slide, int fill_colour);
// The slide viewer "kvslide": the slide enlarged under its title. 1 when it
// was closed through OK or a click on the picture.
int slide_dialog(const std::string& title, const std::string& slide);

// Back to the state at module load.
void reset_dialog_helpers();

}  // namespace kv
