// The demo and samples dialog. Every path made from a name the module did
// not choose itself (a line of dir.txt, the default sample name of the
// message file) is a bare file name joined to its folder: a name with a
// folder, a drive or ".." in it is passed over, so the dialog opens only
// samples and deletes only bitmaps that lie directly in their folders. The
// lists that decide what is deleted or run (dir.txt, the demo program) and
// the start-up switch are looked up on the support path and in the home
// directory, never in a drawing's folder. An unnamed drawing is never saved
// over an existing file.
#include "commands/dialogs/demo_dialog.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "ads.h"
#include "commands/dialogs/dialog_keys.h"
#include "foundation/core/console_output.h"
#include "foundation/dialogs/about_dialog.h"
#include "foundation/dialogs/dialog_helpers.h"
#include "foundation/dialogs/guide.h"
#include "foundation/host_access/system_variables.h"
#include "foundation/messages/messages.h"
#include "foundation/paths/search_paths.h"
#include "foundation/runtime/host_release.h"
#include "foundation/text/line_reader.h"
#include "foundation/text/path_text.h"
#include "foundation/text/words.h"
#include "host/include/ads_command.h"
#include "host/include/ads_functions.h"
#include "host/include/host_files.h"

namespace kv {
namespace {

// Offers the sample drawings listed in dir.txt, previews them and opens the chosen one, and can
// also start the demo program. cmd_kvdemo may first delete listed bitmaps; demo_dialog then builds
// the list and shows the dialog in a loop. Callbacks only record the selection and the requests in
// one static state, and the loop acts on them after the dialog has closed. Opening a sample goes
// through open_sample_drawing, which asks about unsaved changes first and can be called off there.
// A refused or failed opening brings the dialog back.
constexpr std::size_t kMaxSamples = 100;
// A list slot holds 32 characters.
constexpr std::size_t kSampleNameChars = 32;
constexpr std::size_t kLineChars = 100;
constexpr std::size_t kNameChars = 100;
constexpr int kHelpTopic = 6;
constexpr int kOpenMessage = 121;
constexpr int kDefaultSampleMessage = 123;
constexpr int kStartupClicksForGuides = 5;
// Numbered names tried for an unnamed drawing whose own name is taken.
constexpr int kLastFreeNumber = 9999;

// kNotAsked means that no question was put; kSaveUnnamed is a kSave for a drawing that has no name
// yet and must first be given a file.
enum SaveState : std::int32_t { kNotAsked = 0, kCancelled = 1, kDiscard = 2, kSave = 3, kSaveUnnamed = 4 };

// The state outlives a run of the dialog: the name of the last selected sample is kept and looked
// for again when the next list is built.
struct DemoState {
    SampleList list;
    bool name_initialised = false;
    std::string samples_dir;
    bool has_home = false;
    std::string current_path;
    std::string preview_title;
    std::string preview_slide;
    std::int32_t open_flag = 1;
    std::int32_t accept_requested = 0;
    std::int32_t run_demo_requested = 0;
    std::int32_t save_state = kNotAsked;
    std::int32_t startup_clicks = 0;
    std::int32_t release = 0;
    DialogSession demo_session;
    DialogSession save_session;
};

DemoState& demo_state() {
    static DemoState state;
    return state;
}

// Decides where a name in a dir.txt line begins: a space, a hyphen, a colon or a slash ends the
// backward search in extract_listed_name.
bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// A name that stays in the folder it is joined to: no folder, drive or "..".
bool bare_file_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // Two dots in a row are refused anywhere, so a..b.dwg is turned down as well as a climb to the
    // parent folder.
    if (name.find("..") != std::string_view::npos) return false;
    return name.find_first_of("\\/:") == std::string_view::npos;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// An empty path counts as missing, so the empty result of sample_path for a refused name needs no
// test of its own.
bool file_exists(const std::string& path) { return !path.empty() && host_exists(path.c_str()) == 1; }

// The path of a sample in the samples folder; empty for a name that is not
// a bare file name.
std::string sample_path(const std::string& name) {
    if (!bare_file_name(name)) return {};
    return join_path(demo_state().samples_dir, name);
}

// Each line of a text file, at most kLineChars characters a line.
template <typename Visit>
void for_each_line(const std::string& path, Visit visit) {
    std::FILE* file = host_fopen(path.c_str(), "r");
    if (file == nullptr) return;
    std::string line;
    for (;;) {
        // The line is visited before the status is looked at, so text delivered together with the
        // end of the file is not lost. The visitor returns false to stop early; empty lines are
        // not passed to it.
        const int status = read_line(file, kLineChars, line);
        if (!line.empty() && !visit(line)) break;
        if (status != 0) break;
    }
    std::fclose(file);
}

bool find_dir_list(std::string& path) { return find_on_support_path("dir.txt", path) == 1; }

bool startup_file_found(std::string& path) { return find_on_support_path("KORADEMO.DAT", path) == 1; }

bool windows_platform() {
    const std::int32_t platform = platform_code();
    return platform == 3 || platform == 4 || platform == 95;
}

// Decides whether the RunDemo button is usable. The data file is looked for only when the program
// is started.
bool demo_installed() {
    std::string path;
    return find_on_support_path("DEMO.EXE", path) == 1 && windows_platform();
}

void run_demo_program() {
    std::string exe;
    std::string data;
    // Program and data file must both be found, or nothing is started.
    if (find_on_support_path("DEMO.EXE", exe) != 1 || find_on_support_path("DEMO.DBD", data) != 1) return;
    // Platform 3 loads the program into the host, while platforms 4 and 95 start it by its full
    // path through the SHELL command.
    if (platform_code() == 3) {
        ads_xload("DEMO");
    } else if (platform_code() == 4 || platform_code() == 95) {
        ads_command(RTSTR, "_.SHELL", RTSTR, exe.c_str(), RTNONE);
    }
}

// The "error" line: what accepting opens, or the bare path when accepting
// opens nothing.
void show_status(ads_hdlg dialog) {
    const DemoState& state = demo_state();
    std::string text = state.current_path;
    // With the flag off, the text stays the bare path set above; with it on, the path is set into
    // the message.
    if (state.open_flag == 1) insert_into_message(kOpenMessage, state.current_path, text);
    ads_set_tile(dialog, "error", text.c_str());
}

// The slide is expected under the sample's name with .sld in place of .dwg. Title and slide are
// also kept in the state, because a click on the preview shows them again in a dialog of their
// own.
void show_preview(ads_hdlg dialog, const std::string& path) {
    DemoState& state = demo_state();
    std::string slide = path;
    replace_word(slide, ".dwg", ".sld");
    state.preview_title = path;
    state.preview_slide = slide;
    std::string found;
    // The full path replaces the plain slide name only if the file is found on the support path.
    if (find_support_file(0, slide, found) == 1) state.preview_slide = found;
    show_slide_tile(dialog, "kvpreview", slide, tile_background_colour());
}

void fill_sample_tile(ads_hdlg dialog) {
    SampleList& list = demo_state().list;
    // Operation 3 throws away the tile's old entries and starts a new list, so filling it again
    // does not double the names.
    ads_start_list(dialog, "PartList", 3, 0);
    for (const std::string& name : list.names) ads_add_list(name.c_str());
    ads_end_list();
    if (list.selected > static_cast<std::int32_t>(list.names.size())) list.selected = 0;
}

void select_sample(ads_hdlg dialog, const ads_callback_packet* packet) {
    DemoState& state = demo_state();
    SampleList& list = state.list;
    const int i = calling_value(packet);
    const std::string value = std::to_string(i);
    if (packet != nullptr && (packet->reason == 1 || packet->reason == 2))
        ads_set_tile(dialog, "PartList", value.c_str());
    // An index outside the list is shown in the error line and leaves the last valid selection in
    // force.
    if (i < 0 || i >= static_cast<int>(list.names.size())) {
        ads_set_tile(dialog, "error", ("INDEX: " + value).c_str());
        return;
    }
    list.selected = i;
    list.current_name = list.names[static_cast<std::size_t>(i)];
    // The path must be set before show_status and show_preview, which both display it.
    state.current_path = sample_path(list.current_name);
    show_status(dialog);
    show_preview(dialog, state.current_path);
}

// Switching opening off also disables the sample list, and accepting then just ends the dialog.
void switch_open_flag(ads_hdlg dialog, const ads_callback_packet* packet) {
    DemoState& state = demo_state();
    state.open_flag = calling_value(packet);
    ads_mode_tile(dialog, "PartList", state.open_flag == 0 ? 1 : 0);
    show_status(dialog);
}

bool create_startup_file() {
    std::string home;
    if (home_directory(home) != 1) return false;
    const std::string path = join_path(home, "KORADEMO.DAT");
    const std::string text =
        "Koravista V2.1\n korademo.dat\n KVDEMO dialog box will display on startup because this file exists.\n";
    // host_write_file reports success with 0, which becomes true here.
    return host_write_file(path.c_str(), text.data(), static_cast<long>(text.size()), nullptr, 0) == 0;
}

// The file itself is the switch: it is removed if present and created if absent. The tile reads
// the other way round, "1" for no file, and changes only when the file operation succeeded.
void switch_startup_file(ads_hdlg dialog) {
    std::string found;
    if (startup_file_found(found)) {
        if (host_remove(found.c_str()) == 0) ads_set_tile(dialog, "StartupFlag", "1");
    } else if (create_startup_file()) {
        ads_set_tile(dialog, "StartupFlag", "0");
    }
    // Counted even if the file could not be changed, since quiet_guides_after_clicks looks at the
    // clicks and not at their effect.
    ++demo_state().startup_clicks;
}

void demo_action(ads_callback_packet* packet) {
    DemoState& state = demo_state();
    ads_hdlg dialog = state.demo_session.handle;
    const std::string key = calling_key(packet);
    if (key == "PartList") {
        select_sample(dialog, packet);
    } else if (key == "OpenFlag") {
        switch_open_flag(dialog, packet);
    } else if (key == "StartupFlag") {
        switch_startup_file(dialog);
    } else if (key == "RunDemo") {
        // Neither the demo nor a drawing can be started from inside the callback, so it closes the
        // dialog and leaves a request for the loop in demo_dialog.
        close_dialog(1, state.demo_session);
        state.run_demo_requested = 1;
    } else if (key == "accept") {
        close_dialog(1, state.demo_session);
        state.accept_requested = 1;
    } else if (key == "kvlogo") {
        about_dialog();
    } else if (key == "help") {
        show_help(kHelpTopic);
    } else if (key == "kvpreview") {
        slide_dialog(state.preview_title, state.preview_slide);
    }
}

void fill_demo_dialog(ads_hdlg dialog) {
    DemoState& state = demo_state();
    fill_sample_tile(dialog);
    // Without a home directory there is no samples folder to open from, so accept is disabled.
    if (!state.has_home) ads_mode_tile(dialog, "accept", 1);
    state.current_path = sample_path(state.list.current_name);
    show_status(dialog);
    ads_set_tile(dialog, "PartList", std::to_string(state.list.selected).c_str());
    ads_set_tile(dialog, "OpenFlag", "1");
    // Each opening starts with the switch on, so tile and state agree even after a demo run has
    // set the flag to 0.
    state.open_flag = 1;
    std::string found;
    ads_set_tile(dialog, "StartupFlag", startup_file_found(found) ? "0" : "1");
    if (!demo_installed()) ads_mode_tile(dialog, "RunDemo", 1);
    state.run_demo_requested = 0;
    for (const char* key : {"PartList", "OpenFlag", "StartupFlag", "RunDemo", "accept", "kvlogo", "help", "kvpreview"})
        ads_action_tile(dialog, key, demo_action);
    show_logo_tile(dialog);
    show_preview(dialog, state.current_path);
}

// Many clicks on the start-up switch are taken as a wish for fewer
// pop-ups.
void quiet_guides_after_clicks() {
    const std::int32_t clicks = demo_state().startup_clicks;
    // Five clicks change nothing; the sixth in one run of the dialog turns the guides off.
    if (clicks <= kStartupClicksForGuides) return;
    // The pop-up table is read on its first use; a switch made before that
    // would be lost when it is read.
    message_has_guide(1);
    for (const int n : {2, 4, 6, 1}) set_guide_flag(n, 0);
    set_guide_flag(3, 1);
    write_guide_file();
    char line[80];
    std::snprintf(line, sizeof line, "\nKVDIM and KVORIG online help is turned off %d\n", static_cast<int>(clicks));
    print_text(line);
}

void save_changes_action(ads_callback_packet* packet) {
    DemoState& state = demo_state();
    const std::string key = calling_key(packet);
    if (key == "SaveChanges")
        state.save_state = kSave;
    else if (key == "DiscardChanges")
        state.save_state = kDiscard;
    else
        state.save_state = kCancelled;
    close_dialog(1, state.save_session);
}

}  // namespace

// Finds the name by walking back from the first occurrence of the extension to a character that
// cannot be in a name. In " 12:30 plate1.dwg" the walk stops at the space at index 6 and gives
// plate1.dwg. `out` is written only when the result is 1.
int extract_listed_name(std::string_view line, std::string_view extension, std::string& out) {
    if (extension.size() <= 2) return 0;
    const std::size_t at = line.find(extension);
    if (at == std::string_view::npos || at == 0) return 0;
    std::size_t separator = 0;
    // The walk ends at index 1, so the first character of the line is not tested; a line that
    // holds just plate1.dwg has no separator and gives 0.
    for (std::size_t i = at; i-- > 1;) {
        if (!name_char(line[i])) {
            separator = i;
            break;
        }
    }
    if (separator == 0) return 0;
    std::string name(line.substr(separator + 1, at + extension.size() - separator - 1));
    if (name.size() > kNameChars) name.resize(kNameChars);
    // An extension with nothing before it is not a name.
    if (name.size() <= extension.size()) return 0;
    out = std::move(name);
    return 1;
}

// Deletes only files that dir.txt names and that lie directly in the program directory. If either
// the list or the directory cannot be found, nothing is touched.
void remove_listed_bitmaps() {
    std::string list_path;
    if (!find_dir_list(list_path)) return;
    std::string program_dir;
    if (acad_directory(program_dir) != 1) return;
    for_each_line(list_path, [&](const std::string& line) {
        // for_each_line passes no empty lines, so dropping the first character is valid. Only the
        // spellings .bmp and .BMP are looked for.
        const std::string_view extension = contains(line.substr(1), ".bmp") ? ".bmp" : ".BMP";
        std::string name;
        if (extract_listed_name(line, extension, name) != 1 || !bare_file_name(name)) return true;
        const std::string bitmap = join_path(program_dir, name);
        if (file_exists(bitmap)) host_remove(bitmap.c_str());
        return true;
    });
}

// The reference is to the live list, whose contents change with the next build or selection.
const SampleList& sample_list() { return demo_state().list; }

// Lists the samples that dir.txt names and that exist in the samples folder under the home
// directory, then makes the selected index and the current name agree.
void build_sample_list() {
    DemoState& state = demo_state();
    SampleList& list = state.list;
    // The default name is taken from the messages once; later builds start from the user's last
    // selection.
    if (!state.name_initialised) {
        list.current_name = message_text(kDefaultSampleMessage);
        state.name_initialised = true;
    }
    std::string home;
    state.has_home = home_directory(home) == 1;
    state.samples_dir = state.has_home ? join_path(home, "samples") : std::string();
    list.selected = -1;
    list.names.clear();
    std::string list_path;
    if (find_dir_list(list_path)) {
        for_each_line(list_path, [&](const std::string& line) {
            // Returning false ends the reading of dir.txt once 100 samples are listed.
            if (list.names.size() >= kMaxSamples) return false;
            if (!contains(line, ".dwg") && !contains(line, ".DWG")) return true;
            std::string name;
            if (extract_listed_name(line, contains(line, ".dwg") ? ".dwg" : ".DWG", name) != 1) return true;
            // A longer name does not fit its slot; cut, it would name
            // another file.
            if (name.size() > kSampleNameChars || !file_exists(sample_path(name))) return true;
            list.names.push_back(name);
            // The first entry equal to the current name becomes the selection, and later
            // duplicates do not move it.
            if (list.selected == -1 && name == list.current_name)
                list.selected = static_cast<std::int32_t>(list.names.size()) - 1;
            return true;
        });
    }
    // With nothing usable in dir.txt, the current sample alone is offered, provided its file
    // exists.
    if (list.names.empty() && file_exists(sample_path(list.current_name))) {
        list.names.push_back(list.current_name);
        list.selected = 0;
    }
    // The current name is not in the list, so the first sample takes its place. An empty list
    // keeps the index at -1.
    if (list.selected == -1 && !list.names.empty()) {
        list.selected = 0;
        list.current_name = list.names.front();
    }
}

// Returns 1 only when a sample was opened. The flags set by the callbacks decide what happens
// after each closing, not the dialog's status.
std::int32_t demo_dialog() {
    DemoState& state = demo_state();
    state.accept_requested = 0;
    state.run_demo_requested = 0;
    state.startup_clicks = 0;
    state.open_flag = 1;
    state.release = get_acad_version();
    build_sample_list();
    std::int32_t result = 0;
    for (;;) {
        if (open_dialog("kvdemo", state.demo_session) != 1) break;
        fill_demo_dialog(state.demo_session.handle);
        int status = 0;
        ads_start_dialog(state.demo_session.handle, &status);
        state.demo_session.handle = nullptr;
        if (state.accept_requested == 1 && state.open_flag == 1) {
            // The request is cleared before the attempt, so that a failed or cancelled opening
            // shows the dialog again without repeating itself.
            state.accept_requested = 0;
            if (file_exists(state.current_path) && open_sample_drawing(state.current_path) == 1) {
                result = 1;
                break;
            }
            continue;
        }
        if (state.run_demo_requested == 1) {
            state.run_demo_requested = 0;
            if (!windows_platform()) continue;
            state.open_flag = 0;
            run_demo_program();
            // On release 12 or platform 3 the dialog does not come back after the demo; elsewhere
            // it opens again.
            if (state.release == 12 || platform_code() == 3) break;
            continue;
        }
        // Reached on cancel and on accepting with the open switch off; both end with result 0.
        break;
    }
    quiet_guides_after_clicks();
    return result;
}

std::int32_t save_changes_dialog() {
    DemoState& state = demo_state();
    // Cancelled is the starting value, so a dialog that cannot be opened, or that ends without one
    // of the two choices, leaves the current drawing alone.
    state.save_state = kCancelled;
    if (open_dialog("drwmod", state.save_session) != 1) return 0;
    ads_hdlg dialog = state.save_session.handle;
    for (const char* key : {"SaveChanges", "DiscardChanges", "cancel"})
        ads_action_tile(dialog, key, save_changes_action);
    show_logo_tile(dialog);
    int status = 0;
    ads_start_dialog(dialog, &status);
    state.save_session.handle = nullptr;
    const std::int32_t chosen = state.save_state == kSave || state.save_state == kDiscard ? 1 : 0;
    // DWGTITLED 0 means that the drawing has not been named yet, so a plain save has no file to go
    // to.
    if (state.save_state == kSave && ADS_tools_getvar_int("DWGTITLED") == 0) state.save_state = kSaveUnnamed;
    return chosen;
}

std::int32_t save_dialog_state() { return demo_state().save_state; }

// With the name PART, PART.dwg is tried first, then PART1.dwg, PART2.dwg and so on up to
// PART9999.dwg. The result is empty when all of them exist, and the caller then opens nothing.
std::string unnamed_drawing_path() {
    const std::string prefix = ADS_tools_getvar_string("DWGPREFIX");
    const std::string name = ADS_tools_getvar_string("DWGNAME");
    std::string path = join_path(prefix, name + ".dwg");
    for (int number = 1; file_exists(path); ++number) {
        if (number > kLastFreeNumber) return {};
        path = join_path(prefix, name + std::to_string(number) + ".dwg");
    }
    return path;
}

// Returns 1 when the OPEN command was sent and 0 when the user cancelled or the unnamed drawing
// could not be saved. The paths below leave the switch by break and not by return, so that CMDECHO
// gets its old value back.
int open_sample_drawing(const std::string& path) {
    DemoState& state = demo_state();
    const int echo = ADS_tools_getvar_int("CMDECHO");
    ADS_tools_setvar_int("CMDECHO", 0);
    state.save_state = kNotAsked;
    const int modified = ADS_tools_getvar_int("DBMOD");
    // Bit 1 of DBMOD stands for changed objects. With a value such as 16, where only the view
    // changed, no question is asked and the state stays kNotAsked.
    if (modified % 2 == 1) save_changes_dialog();
    int result = 1;
    switch (state.save_state) {
        case kNotAsked:
            // With DBMOD 0 the command gets just the path; otherwise a _Y goes before it, as in
            // the discard case.
            if (modified == 0)
                ads_command(RTSTR, "._OPEN", RTSTR, path.c_str(), RTNONE);
            else
                ads_command(RTSTR, "._OPEN", RTSTR, "_Y", RTSTR, path.c_str(), RTNONE);
            break;
        case kDiscard: ads_command(RTSTR, "._OPEN", RTSTR, "_Y", RTSTR, path.c_str(), RTNONE); break;
        case kSave: ads_command(RTSTR, "._OPEN", RTSTR, "_N", RTSTR, path.c_str(), RTNONE); break;
        case kSaveUnnamed: {
            // The drawing goes to a file of its own; nothing is replaced.
            const std::string target = unnamed_drawing_path();
            // The sample is opened only after SAVEAS has succeeded, because opening it first would
            // lose the unsaved drawing.
            if (target.empty() || ads_command(RTSTR, "._SAVEAS", RTSTR, target.c_str(), RTNONE) != RTNORM) {
                result = 0;
                break;
            }
            ads_command(RTSTR, "._OPEN", RTSTR, path.c_str(), RTNONE);
            break;
        }
        // Reached after a cancelled question: no command is sent, and demo_dialog shows its dialog
        // again.
        default: result = 0; break;
    }
    ADS_tools_setvar_int("CMDECHO", echo);
    return result;
}

int cmd_kvdemo() {
    const std::int32_t release = release_number();
    // The bitmaps are cleared away only on releases 12 to 14, before the dialog opens; the command
    // returns RTNORM whatever the dialog gave.
    if (release >= 12 && release <= 14) remove_listed_bitmaps();
    demo_dialog();
    return RTNORM;
}

void reset_demo_dialog() { demo_state() = DemoState{}; }

}  // namespace kv
