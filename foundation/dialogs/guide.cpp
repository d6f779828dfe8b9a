// Guide pop-ups, the guide file and the tours of the KVGUIDE dialog.
#include "foundation/dialogs/guide.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "foundation/colours/colours.h"
#include "foundation/core/console_output.h"
#include "foundation/dialogs/about_dialog.h"
#include "foundation/dialogs/dialog_helpers.h"
#include "foundation/messages/messages.h"
#include "foundation/messages/module_files.h"
#include "foundation/paths/search_paths.h"
#include "foundation/runtime/host_release.h"
#include "foundation/text/line_reader.h"
#include "foundation/text/path_text.h"
#include "host_files.h"

namespace kv {
namespace {

// Decides which messages get a guide pop-up, shows it and remembers which ones the user switched
// off. The table is built from the "kvtext" dialogs found in koravix.dcl, and kvguide.dat then
// switches single entries off. Messages reach show_guide_popup through the hook set by
// install_guide_popups; the tours take the same way by calling get_message with all_on raised,
// which overrides the single flags. Dialog callbacks get only a packet, so the open pop-up's
// number, text, slide and answer are shared through GuideState.
constexpr const char* kGuideFileName = "kvguide.dat";
constexpr int kLinesAddedMessage = 153;
// The pop-ups of the dimension tutorial and the origin pop-up, in the order
// the tutorial toggle switches them.
constexpr std::array kTutorialPopups = {2, 4, 6, 1, 3};

// numbers[i] and flags[i] belong to the same pop-up, so entries of flags beyond numbers.size()
// mean nothing.
struct GuideState {
    std::vector<std::int32_t> numbers;
    std::array<std::int32_t, kMaxGuidePopups> flags{};
    std::int32_t all_on = 0;
    std::int32_t initialised = 0;
    std::int32_t open_number = 0;
    std::int32_t changed = 0;
    std::int32_t answer = 0;
    std::string text;
    std::string slide;
    DialogSession popup_session;
};

GuideState& guide_state() {
    static GuideState state;
    return state;
}

// A number registered twice gives its first index, whereas set_guide_flag sets every match.
int index_of(int n) {
    const auto& numbers = guide_state().numbers;
    const auto it = std::find(numbers.begin(), numbers.end(), n);
    return it == numbers.end() ? -1 : static_cast<int>(it - numbers.begin());
}

void scan_dialog_file() {
    GuideState& state = guide_state();
    std::string path;
    if (find_support_file(0, "koravix.dcl", path) != 1) return;
    std::FILE* file = host_fopen(path.c_str(), "rb");
    if (file == nullptr) return;
    std::string line;
    int end = 0;
    while (end != -1) {
        end = read_line(file, 100, line);
        // Only a name at the very start of the line counts. "kvtext12 : dialog {" registers 12,
        // while a name such as "kvtextStr" converts to 0 and is dropped.
        if (line.rfind("kvtext", 0) != 0) continue;
        const int n = std::atoi(line.c_str() + 6);
        if (n >= 1 && state.numbers.size() < kMaxGuidePopups) state.numbers.push_back(n);
    }
    std::fclose(file);
}

// The order matters: flags start on, the dialog file supplies the numbers, and only then can the
// guide file switch some off, since set_guide_flag ignores unregistered numbers. The table counts
// as initialised even when no dialog file was found.
void initialise_table() {
    GuideState& state = guide_state();
    state.flags.fill(1);
    state.numbers.clear();
    scan_dialog_file();
    read_guide_file();
    state.initialised = 1;
}

void guide_popup_action(ads_callback_packet* packet) {
    GuideState& state = guide_state();
    const std::string key = packet->tile;
    if (key == "kvdisplayHelp") {
        const int index = index_of(state.open_number);
        // The toggle means "do not show", so a ticked value of 1 stores flag 0.
        if (index >= 0) state.flags[static_cast<std::size_t>(index)] = std::atoi(packet->value) == 0 ? 1 : 0;
        // Holds odd or even, not a count: ticking and unticking again returns it to 0, and the
        // guide file is not rewritten.
        state.changed ^= 1;
    } else if (key == "kvtutor") {
        const int on = std::atoi(packet->value) == 0 ? 1 : 0;
        ads_set_tile(packet->dialog, "kvdisplayHelp", on == 1 ? "0" : "1");
        // Number 6 in the list also switches 7, 8 and 9. The file is written right away here,
        // without waiting for OK.
        switch_guide_popups(kTutorialPopups.data(), kTutorialPopups.data() + kTutorialPopups.size(), on);
        write_guide_file();
    } else if (key == "help") {
        show_help(kGuideHelpTopic);
    } else if (key == "kvg") {
        slide_dialog(state.text, state.slide);
    } else if (key == "accept") {
        close_dialog(1, state.popup_session);
        // The next pop-up opens at the default position again.
        forget_dialog_position();
    }
    // Using a tile bound to this callback counts as an answer, even if the pop-up is then left
    // with Esc.
    state.answer = 1;
}

void guide_about(ads_callback_packet*) { about_dialog(); }

void fill_guide_slide(ads_hdlg dialog, int n) {
    GuideState& state = guide_state();
    const std::string name = "kvg" + std::to_string(n) + ".sld";
    std::string path;
    if (find_support_file(0, name, path) != 1) return;
    // The path is stored and the click bound only when the slide exists, so a click cannot show
    // the slide of an earlier pop-up.
    state.slide = path;
    ads_action_tile(dialog, "kvg", guide_popup_action);
    show_slide_tile(dialog, "kvg", name, tile_background_colour());
}

}  // namespace

int message_has_guide(int n) {
    GuideState& state = guide_state();
    // n = 0 rebuilds the table and then answers 0 below, as does a negative n.
    if (state.initialised == 0 || n == 0) initialise_table();
    if (n < 1) return 0;
    const int index = index_of(n);
    if (index < 0) return 0;
    return state.flags[static_cast<std::size_t>(index)] == 1 || state.all_on == 1 ? 1 : 0;
}

int show_guide_popup(int n, const std::string& given_text) {
    GuideState& state = guide_state();
    // Restored on both ways out, because a tour may already have raised all_on and must find it
    // unchanged.
    const std::int32_t saved_all_on = state.all_on;
    std::string text = given_text;
    if (n < 0) {
        get_message(n, text);
        state.all_on = 1;
        n = -n;
    }
    state.answer = 0;
    if (message_has_guide(n) != 1) {
        state.all_on = saved_all_on;
        return 0;
    }
    state.open_number = n;
    state.changed = 0;
    // The carriage return keeps the cursor on this line, so the blanks printed at the end can wipe
    // the text.
    print_text(text + "\r");
    if (open_dialog("kvtext" + std::to_string(n), state.popup_session) == 1) {
        ads_hdlg dialog = state.popup_session.handle;
        ads_set_tile(dialog, "kvtextStr", text.c_str());
        if (n == kLinesAddedMessage) {
            std::string extra;
            format_message_int(kLinesAddedMessage, 0, extra);
            ads_set_tile(dialog, "str1", extra.c_str());
        }
        // On platform 1 close_dialog does not end a dialog, so OK is left without a callback
        // there.
        if (platform_code() != 1) ads_action_tile(dialog, "accept", guide_popup_action);
        for (const char* key : {"help", "kvdisplayHelp", "kvtutor"}) ads_action_tile(dialog, key, guide_popup_action);
        // popup_flag ignores all_on, so a switched-off pop-up that a tour shows anyway appears
        // with its toggles ticked.
        const char* shown = popup_flag(n) == 1 ? "0" : "1";
        ads_set_tile(dialog, "kvdisplayHelp", shown);
        ads_set_tile(dialog, "kvtutor", shown);
        state.text = text;
        fill_guide_slide(dialog, n);
        ads_action_tile(dialog, "kvlogo", guide_about);
        show_logo_tile(dialog);
        int status = 0;
        ads_start_dialog(dialog, &status);
        state.popup_session.handle = nullptr;
        if (status == 1) {
            state.answer = 1;
            if (state.changed == 1) write_guide_file();
        }
    }
    print_text(std::string(text.size(), ' ') + " \r");
    state.all_on = saved_all_on;
    state.open_number = 0;
    return state.answer;
}

void show_all_guides() {
    GuideState& state = guide_state();
    if (state.initialised == 0) initialise_table();
    // A copy, so that the loop stays valid if the table is rebuilt while a pop-up is up.
    const std::vector<std::int32_t> numbers = state.numbers;
    std::string text;
    for (std::int32_t n : numbers) {
        if (message_has_guide(n) != 1) continue;
        if (get_message(n, text) == 0) return;
    }
}

int set_guide_flag(int n, int value) {
    GuideState& state = guide_state();
    int set = 0;
    for (std::size_t i = 0; i < state.numbers.size(); ++i) {
        const int number = state.numbers[i];
        // Passing 7 sets 6, 7, 8 and 9, as far as they are registered.
        const bool match = n == 0 || number == n || (n >= 6 && n <= 9 && number >= 6 && number <= 9);
        if (!match) continue;
        state.flags[i] = value;
        set = 1;
    }
    // n = 0 reports success even when the table is empty.
    return n == 0 ? 1 : set;
}

int popup_flag(int n) {
    const int index = index_of(n);
    return index >= 0 && guide_state().flags[static_cast<std::size_t>(index)] == 1 ? 1 : 0;
}

// Can only switch pop-ups off; numbers the file does not name keep the flag they had. A file that
// does not start with "KVGUIDE 1" is ignored whole.
void read_guide_file() {
    std::string home;
    if (!home_directory(home)) return;
    std::FILE* file = host_fopen(join_path(home, kGuideFileName).c_str(), "rb");
    if (file == nullptr) return;
    std::string bytes;
    char buffer[1024];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    std::fclose(file);
    std::istringstream words(bytes);
    std::string word;
    int version = 0;
    if (!(words >> word) || word != "KVGUIDE" || !(words >> version) || version != 1) return;
    bool have_word = static_cast<bool>(words >> word);
    while (have_word) {
        if (word != "GUIDEOFF") {
            have_word = static_cast<bool>(words >> word);
            continue;
        }
        if (!(words >> word)) return;
        // A word that is not a number is read again as a word.
        char* end = nullptr;
        const long n = std::strtol(word.c_str(), &end, 10);
        // In "GUIDEOFF GUIDEOFF 4" the second word is no number, so it is kept and taken as the
        // keyword for 4. "GUIDEOFF 0" would switch off every pop-up.
        if (end == word.c_str()) continue;
        set_guide_flag(static_cast<int>(n), 0);
        have_word = static_cast<bool>(words >> word);
    }
}

// With 2 and 4 off, the file holds "KVGUIDE 1", "GUIDEOFF 2" and "GUIDEOFF 4", each on its own
// line and in table order.
void write_guide_file() {
    GuideState& state = guide_state();
    std::string home;
    if (!home_directory(home)) return;
    const std::string path = join_path(home, kGuideFileName);
    std::string bytes = "KVGUIDE 1\n";
    bool any_off = false;
    for (std::size_t i = 0; i < state.numbers.size(); ++i) {
        if (state.flags[i] != 0) continue;
        bytes += "GUIDEOFF " + std::to_string(state.numbers[i]) + "\n";
        any_off = true;
    }
    // No file means that every pop-up is on.
    if (!any_off) {
        if (host_exists(path.c_str()) == 1 && host_remove(path.c_str()) != 0)
            print_text("Cannot remove \"" + path + "\"; its pop-ups stay off in the next session.\n");
        return;
    }
    // Replaced whole: a failed write leaves the old file as it was.
    write_whole_file(path, bytes);
}

void switch_guide_popups(const int* first, const int* last, int value) {
    for (const int* n = first; n != last; ++n) set_guide_flag(*n, value);
}

void run_guide_tour(int tour) {
    constexpr int kDimensionTour[] = {2, 4, 7, 1};
    constexpr int kOriginTour[] = {3, 104};
    GuideState& state = guide_state();
    // Lets the tour show pop-ups that are switched off without touching their flags, so nothing
    // has to be restored in the table or the guide file.
    state.all_on = 1;
    std::string text;
    if (tour == 1) {
        for (int n : kDimensionTour)
            if (get_message(n, text) != 1) break;
    } else if (tour == 2) {
        for (int n : kOriginTour)
            if (get_message(n, text) != 1) break;
    } else if (tour == 3) {
        show_all_guides();
    }
    state.all_on = 0;
}

std::vector<std::int32_t> guide_numbers() { return guide_state().numbers; }

void install_guide_popups() {
    set_guide_popup([](int n, const std::string& text) { return show_guide_popup(n, text); });
}

// Also clears the initialised mark, so the next message_has_guide scans the dialog file and reads
// the guide file again.
void reset_guides() { guide_state() = GuideState{}; }

}  // namespace kv
