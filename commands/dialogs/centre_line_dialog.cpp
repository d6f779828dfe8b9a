// The linetype list lives for one call of the dialog; the dialog closes
// itself to let the user pick an object or run the colour dialog and opens
// again afterwards, still scrolled where it was.
#include "commands/dialogs/centre_line_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>

#include "ads.h"
#include "commands/dialogs/dialog_keys.h"
#include "commands/text/command_names.h"
#include "foundation/colours/colours.h"
#include "foundation/dialogs/about_dialog.h"
#include "foundation/dialogs/colour_dialog.h"
#include "foundation/dialogs/dialog_helpers.h"
#include "foundation/graphics/temporary_graphics.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/host_layer/layers.h"
#include "foundation/messages/module_files.h"
#include "foundation/paths/search_paths.h"
#include "foundation/runtime/counted_arrays.h"
#include "foundation/runtime/host_release.h"
#include "foundation/settings/settings.h"

namespace kv {
namespace {

// Lets the user choose which of the drawing's linetypes count as centre lines, in a dialog that
// shows part of a longer list at a time. centre_line_dialog counts the rows the layout offers,
// collects the linetype names and then calls run_once in a loop. The tile callbacks find their
// dialog through one static state: they change the chosen list at once, or close the dialog and
// raise a request flag. The loop serves that request while no dialog is open and then opens the
// dialog again. The settings file is written only on acceptance.
constexpr int kHelpTopic = 8;
constexpr std::int32_t kLinetypeTableSite = 1320;
constexpr std::int32_t kLinetypeEntrySite = 1321;
constexpr std::size_t kLayoutLineChars = 100;
constexpr std::size_t kDashLengths = 15;
constexpr double kPixelsPerUnit = 44.0;
constexpr int kDotPixels = 2;
constexpr std::string_view kToggleKey = "kvcltog";
constexpr std::string_view kPictureKey = "kvclpic";
constexpr const char* kSliderTop = "100";
constexpr const char* kPickPrompt = "\nSelect object for Line Type:";

// The names are counted from 1 to count, and `first` is the index shown in row 1. The request
// flags are raised by callbacks and cleared by the loop in centre_line_dialog, while `picked`
// carries a picked name over to the next opening.
struct CentreLineState {
    DialogSession session;
    std::int32_t accepted = 0;
    std::int32_t pick_requested = 0;
    std::int32_t colours_requested = 0;
    std::int32_t picked = 0;
    std::string picked_name;
    ShortName* linetypes = nullptr;
    std::int32_t count = 0;
    std::int32_t rows = 0;
    std::int32_t first = 1;
};

CentreLineState& dialog_state() {
    static CentreLineState state;
    return state;
}

const char* linetype_name(std::int32_t i) { return dialog_state().linetypes[i].text; }

// Releases the linetype list however the call ends.
class LinetypeList {
public:
    LinetypeList() = default;
    ~LinetypeList() {
        CentreLineState& state = dialog_state();
        // This runs on each way out of centre_line_dialog once the guard exists, including the one
        // taken when the dialog cannot be opened. The count goes back to 0 with the list, so that
        // find_linetype does not walk released names.
        free_short_name_array(state.linetypes);
        state.count = 0;
    }
    LinetypeList(const LinetypeList&) = delete;
    LinetypeList& operator=(const LinetypeList&) = delete;
};

std::string numbered_key(std::string_view prefix, std::int32_t row) {
    return std::string(prefix) + std::to_string(row);
}

// The rows of the dialog's layout: the lines of the dialog file that name a
// numbered row toggle (past their first character).
std::int32_t count_layout_rows() {
    std::string path;
    // A result of 0, here or for an unreadable file, makes centre_line_dialog give up before it
    // collects or opens anything.
    if (find_support_file(0, "koravix.dcl", path) != 1) return 0;
    std::string bytes;
    if (!read_whole_file(path, bytes)) return 0;
    std::istringstream in(bytes);
    std::int32_t rows = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.size() > kLayoutLineChars) line.resize(kLayoutLineChars);
        const std::size_t at = line.find(kToggleKey, 1);
        // The key must be followed by a number above 0: a line with kvcltog3 counts as a row,
        // while one with kvcltog and no digits gives atoi 0 and does not.
        if (at != std::string::npos && std::atoi(line.c_str() + at + kToggleKey.size()) > 0) ++rows;
    }
    return rows;
}

// The text returned lies inside the result list, so it must be used before that list is released;
// collect_linetypes appends the name first for this reason.
const char* group_text(const resbuf* list, int code) {
    for (const resbuf* group = list; group != nullptr; group = group->rbnext) {
        if (group->restype == code && group->resval.rstring != nullptr) return group->resval.rstring;
    }
    return nullptr;
}

// The comparison is exact, case included. 0 can mean "not found" because the list starts at 1.
std::int32_t find_linetype(std::string_view name) {
    const CentreLineState& state = dialog_state();
    for (std::int32_t i = 1; i <= state.count; ++i) {
        if (name == state.linetypes[i].text) return i;
    }
    return 0;
}

void collect_linetypes() {
    CentreLineState& state = dialog_state();
    // The 1 rewinds the table to its first entry and the 0 in the step asks for the next one. The
    // same site number goes to the objget and relrb calls of an entry.
    for (resbuf* entry = ads_tblnext("LTYPE", 1); entry != nullptr; entry = ads_tblnext("LTYPE", 0)) {
        ADS_tools_objget(kLinetypeTableSite, entry);
        const char* name = group_text(entry, 2);
        if (name != nullptr && find_linetype(name) == 0) append_short_name(name, state.linetypes, state.count);
        ADS_tools_relrb(kLinetypeTableSite, &entry);
    }
}

std::vector<double> dash_lengths(const char* linetype) {
    std::vector<double> lengths;
    resbuf* entry = ADS_tools_tblsearch(kLinetypeEntrySite, "LTYPE", linetype, 0);
    // A linetype without group 49 values, such as a continuous one, gives an empty result, which
    // dash_strokes turns into one unbroken line.
    for (const resbuf* group = entry; group != nullptr && lengths.size() < kDashLengths; group = group->rbnext) {
        if (group->restype == 49) lengths.push_back(group->resval.rreal);
    }
    ADS_tools_relrb(kLinetypeEntrySite, &entry);
    return lengths;
}

bool in_centre_line_list(const char* name) { return is_centerline_linetype(name) == 2; }

// The strokes run along the middle of the tile, at y 7 for a height of 15. Gaps are painted in the
// background colour, and the line colour tells whether the linetype is in the chosen list, so a
// change of the list needs a redraw.
void draw_preview(ads_hdlg dialog, std::int32_t row, const char* linetype) {
    const std::string key = numbered_key(kPictureKey, row);
    short width = 0;
    short height = 0;
    ads_dimensions_tile(dialog, key.c_str(), &width, &height);
    const int y = static_cast<int>(height * 0.5);
    const ColourTable& colours = colour_table();
    const int gap_colour = colours.slot[kBackgroundColour];
    const int line_colour = colours.slot[in_centre_line_list(linetype) ? kPartOriginColour : kGeometryColour];
    ads_start_image(dialog, key.c_str());
    ads_fill_image(0, 0, width, height, gap_colour);
    for (const DashStroke& stroke : dash_strokes(dash_lengths(linetype), 0, width)) {
        ads_vector_image(stroke.x1, y, stroke.x2, y, stroke.drawn ? line_colour : gap_colour);
    }
    ads_end_image();
}

void fill_rows(ads_hdlg dialog) {
    const CentreLineState& state = dialog_state();
    // Index and row advance together and stop at whichever ends first: with first 5, 10 rows and
    // 30 names, row 1 shows name 5 and row 10 shows name 14.
    for (std::int32_t i = state.first, row = 1; row <= state.rows && i <= state.count; ++i, ++row) {
        const char* name = linetype_name(i);
        ads_set_tile(dialog, numbered_key(kToggleKey, row).c_str(), in_centre_line_list(name) ? "1" : "0");
        draw_preview(dialog, row, name);
        char key[32];
        std::snprintf(key, sizeof key, "%s%d", "ltype_", row);
        ads_set_tile(dialog, key, name);
    }
}

// An unknown name leaves the scroll position as it is.
void scroll_to(std::string_view name) {
    CentreLineState& state = dialog_state();
    const std::int32_t k = find_linetype(name);
    if (k != 0) state.first = first_index_showing(k, state.count, state.rows);
}

void slider_action(ads_callback_packet* packet) {
    CentreLineState& state = dialog_state();
    // When all names fit there is nothing to scroll. The comparison with the current first index
    // below spares a redraw of the previews when a small slider move gives the same position.
    if (state.count <= state.rows || state.session.handle == nullptr) return;
    const std::int32_t first = first_index_for_slider(calling_value(packet), state.count, state.rows);
    if (first == state.first) return;
    state.first = first;
    fill_rows(state.session.handle);
}

// A row's toggle switched to `on`: the row's linetype joins or leaves the
// list. A row past the end of the list changes nothing.
void set_row(ads_hdlg dialog, std::int32_t row, bool on) {
    const CentreLineState& state = dialog_state();
    // With first 5, row 3 stands for name 7.
    const std::int32_t i = state.first + row - 1;
    if (i < 1 || i > state.count) return;
    const char* name = linetype_name(i);
    if (on) {
        add_centerline_type(name);
    } else {
        remove_centerline_type(name);
    }
    // Toggle and preview colour both depend on the chosen list, so the rows are drawn again after
    // the change.
    fill_rows(dialog);
    ads_set_tile(dialog, "error", name);
}

void main_action(ads_callback_packet* packet) {
    CentreLineState& state = dialog_state();
    ads_hdlg dialog = state.session.handle;
    if (dialog == nullptr) return;
    const std::string key = calling_key(packet);
    if (key == "setcolors") {
        // The colour dialog is not run from inside the callback: this dialog closes, and the loop
        // in centre_line_dialog sees the flag after run_once returns.
        close_dialog(1, state.session);
        state.colours_requested = 1;
    } else if (key_begins_with(key, kToggleKey)) {
        set_row(dialog, std::atoi(key.c_str() + kToggleKey.size()), calling_value(packet) == 1);
    } else if (key_begins_with(key, kPictureKey)) {
        // A click on the preview flips the row.
        const std::int32_t row = std::atoi(key.c_str() + kPictureKey.size());
        char shown[16] = {};
        ads_get_tile(dialog, numbered_key(kToggleKey, row).c_str(), shown, sizeof shown);
        // The toggle tile is read for the present state: a shown "1" switches the row off, and
        // other text switches it on.
        set_row(dialog, row, std::atoi(shown) != 1);
    } else if (key == "kvcenreset") {
        // Emptying the list before the settings are read drops what was toggled on since, so that
        // the file's choice does not merely add to it.
        clear_centerline_types();
        read_settings_file();
        fill_rows(dialog);
        ads_set_tile(dialog, "error", "");
    } else if (key == "kvcenclear") {
        clear_centerline_types();
        fill_rows(dialog);
        ads_set_tile(dialog, "error", "");
    }
}

// Picking in the drawing is impossible while a dialog is up, so this only closes it and leaves the
// pick to the loop.
void select_action(ads_callback_packet*) {
    CentreLineState& state = dialog_state();
    close_dialog(1, state.session);
    state.pick_requested = 1;
}

// Shared by the accept button and the logo; the logo must return early, or a click on it would
// accept the dialog.
void accept_action(ads_callback_packet* packet) {
    if (calling_key(packet) == "kvlogo") {
        about_dialog();
        return;
    }
    CentreLineState& state = dialog_state();
    close_dialog(1, state.session);
    state.accepted = 1;
}

void help_action(ads_callback_packet*) { show_help(kHelpTopic); }

void bind_tiles(ads_hdlg dialog) {
    const CentreLineState& state = dialog_state();
    ads_action_tile(dialog, "Slider", slider_action);
    for (const char* key : {"kvcenreset", "kvcenclear", "setcolors"}) ads_action_tile(dialog, key, main_action);
    for (std::int32_t row = 1; row <= state.rows; ++row) {
        ads_action_tile(dialog, numbered_key(kToggleKey, row).c_str(), main_action);
        ads_action_tile(dialog, numbered_key(kPictureKey, row).c_str(), main_action);
    }
    ads_action_tile(dialog, "help", help_action);
    // On platform 1 the accept button keeps its built-in action, and acceptance is recognised from
    // the dialog's status instead.
    if (platform_code() != 1) ads_action_tile(dialog, "accept", accept_action);
    ads_action_tile(dialog, "kvlogo", accept_action);
    ads_action_tile(dialog, "kvselect", select_action);
}

// With 6 names in 10 rows the slider and rows 7 to 10 are disabled. With exactly 10 names only the
// slider is.
void disable_unused_rows(ads_hdlg dialog) {
    const CentreLineState& state = dialog_state();
    if (state.count > state.rows) return;
    ads_mode_tile(dialog, "Slider", 1);
    for (std::int32_t row = state.count + 1; row <= state.rows; ++row) {
        ads_mode_tile(dialog, numbered_key(kToggleKey, row).c_str(), 1);
        ads_mode_tile(dialog, numbered_key(kPictureKey, row).c_str(), 1);
    }
}

// One opening of the dialog; the status it ended with, -1 when it could not
// be opened.
int run_once() {
    CentreLineState& state = dialog_state();
    if (open_dialog("kvcen", state.session) != 1) return -1;
    ads_hdlg dialog = state.session.handle;
    bind_tiles(dialog);
    ads_set_tile(dialog, "Slider", kSliderTop);
    disable_unused_rows(dialog);
    // The flag is cleared as it is used, so a picked name scrolls the list for one opening only.
    // The scroll must come before fill_rows, which draws from the first index.
    if (state.picked == 1) {
        state.picked = 0;
        ads_set_tile(dialog, "error", state.picked_name.c_str());
        scroll_to(state.picked_name);
    }
    fill_rows(dialog);
    show_logo_tile(dialog);
    return run_dialog(state.session);
}

// The linetype of an object the user picks joins the list and is shown at
// the next opening; a miss or an object without a linetype changes nothing.
void pick_linetype() {
    ads_name entity = {0, 0};
    ads_point point = {0.0, 0.0, 0.0};
    if (ads_entsel(kPickPrompt, entity, point) != RTNORM) return;
    char linetype[kNameBufferSize] = {};
    if (entity_linetype(entity, linetype) != 1 || linetype[0] == '\0') return;
    add_centerline_type(linetype);
    CentreLineState& state = dialog_state();
    // The name is kept in the state because no dialog is open now; run_once shows it and scrolls
    // to it.
    state.picked_name = linetype;
    state.picked = 1;
}

}  // namespace

// With 30 names in 10 rows, slider 100 gives 20 * 1 * 0.01 + 1 = 1.2, so 1; slider 50 gives 11.2,
// so 11; slider 0 gives 21.2, so 21, the last start that fills every row.
std::int32_t first_index_for_slider(std::int32_t slider, std::int32_t count, std::int32_t rows) {
    const std::int32_t last = std::max(count - rows + 1, 1);
    const auto first = static_cast<std::int32_t>((count - rows) * (101 - slider) * 0.01 + 1.0);
    // Below the slider's bottom the formula would pass the end of the list.
    return std::clamp(first, 1, last);
}

// With 30 names in 10 rows, k 5 gives 5, but k 28 leaves only 3 names to show and gives 21. With 6
// names the subtraction falls below 1 and the result is 1.
std::int32_t first_index_showing(std::int32_t k, std::int32_t count, std::int32_t rows) {
    std::int32_t first = k;
    if (count - k + 1 < rows) first = count - rows + 1;
    return std::max(first, 1);
}

// The pattern repeats until x2, where the last stroke is cut. Lengths 0.5, -0.25, 0, -0.25 from 0
// give a line to 22, a gap to 33, a dot to 35 and a gap to 46, and then start over.
std::vector<DashStroke> dash_strokes(const std::vector<double>& lengths, int x1, int x2) {
    std::vector<DashStroke> strokes;
    if (lengths.empty()) {
        strokes.push_back({x1, x2, true});
        return strokes;
    }
    const std::size_t used = std::min(lengths.size(), kDashLengths);
    int x = x1;
    while (x < x2) {
        const int start = x;
        for (std::size_t e = 0; e < used && x < x2; ++e) {
            const double d = lengths[e];
            const int pixels = d == 0.0 ? kDotPixels : static_cast<int>(std::fabs(d) * kPixelsPerUnit);
            const int end = std::min(x + pixels, x2);
            // An element that rounds down to 0 pixels leaves no stroke and does not move x.
            if (end > x) strokes.push_back({x, end, d >= 0.0});
            x = end;
        }
        // Every element under a pixel: the rest is drawn as one line.
        if (x == start) {
            strokes.push_back({x, x2, true});
            break;
        }
    }
    return strokes;
}

std::int32_t centre_line_dialog() {
    CentreLineState& state = dialog_state();
    state.accepted = 0;
    state.pick_requested = 0;
    // Set once before the loop, so the scroll position survives a pick or a visit to the colour
    // dialog.
    state.first = 1;
    state.rows = count_layout_rows();
    if (state.rows <= 0) return state.accepted;
    const LinetypeList list;
    load_command_names();
    read_settings_file();
    load_colour_file();
    collect_linetypes();
    for (;;) {
        const int status = run_once();
        if (status < 0) break;
        // The requests are tested before the status, because their callbacks also close the dialog
        // with 1, which would otherwise pass for acceptance.
        if (state.pick_requested == 1) {
            redraw_all(0);
            pick_linetype();
            state.pick_requested = 0;
            continue;
        }
        if (state.colours_requested == 1) {
            if (colour_dialog() == 1) load_colour_file();
            state.colours_requested = 0;
            continue;
        }
        if (status == 1) state.accepted = 1;
        if (state.accepted == 1) write_settings_file();
        break;
    }
    return state.accepted;
}

void reset_centre_line_dialog() {
    CentreLineState& state = dialog_state();
    // The list must be released before the assignment below overwrites the only pointer to it.
    free_short_name_array(state.linetypes);
    state = CentreLineState{};
}

}  // namespace kv
