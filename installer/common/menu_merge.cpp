// Menu merge. The product block runs from the line before the first line
// naming Koravista (its "***POP" heading) to the last such line; it is
// appended at the end of the menu with a free pull-down number.
#include "installer/common/menu_merge.h"

#include "installer/common/install_locations.h"
#include "installer/common/install_state.h"
#include "installer/common/install_text.h"

#include "ads.h"

#include <cctype>
#include <cstdlib>

namespace kvi {

namespace {

constexpr const char* kBackup = "ACADMNU.BAK";

// The pull-down number of a "***POP" line: the digits from its seventh
// character, at most two of them meaningful; -1 for none.
int pop_number(const std::string& text) {
    const auto at = static_cast<std::size_t>(find_text_nocase(text, "***POP"));
    std::size_t i = at + 6;
    long n = 0;
    int digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && digits < 31) {
        if (n <= 1000) n = n * 10 + (text[i] - '0');  // bounded: large numbers only need to stay large
        ++i;
        ++digits;
    }
    return digits == 0 ? -1 : static_cast<int>(n);
}

bool copy_file_bytes(const std::string& from, const std::string& to) {
    std::string bytes;
    return read_whole_file(from, bytes) && write_whole_file(to, bytes);
}

}  // namespace

int remove_menu_block(const std::string& menu_file, PopSlots& slots) {
    auto lines = read_text_lines(menu_file);
    if (!lines) return 99;
    int start = -1, end = -1, last_pop = 0;
    for (int i = 0; i < static_cast<int>(lines->size()); ++i) {
        const std::string& text = (*lines)[static_cast<std::size_t>(i)].text;
        if (start < 0 && find_text_nocase(text, "***POP") >= 0) {
            const int n = pop_number(text);
            if (n >= 0) last_pop = n;
            if (n >= 0 && n <= 16) slots[static_cast<std::size_t>(n)] = n;
            continue;
        }
        if (find_text_nocase(text, "Koravista") < 0) continue;
        if (start < 0) {
            start = i > 0 ? i - 1 : 0;
            if (last_pop >= 0 && last_pop <= 16) slots[static_cast<std::size_t>(last_pop)] = -1;
        }
        end = i;
    }
    if (start < 0) return 99;
    TextLines kept;
    for (int i = 0; i < static_cast<int>(lines->size()); ++i) {
        if (i < start || i > end) kept.push_back((*lines)[static_cast<std::size_t>(i)]);
    }
    write_text_lines(menu_file, kept);
    // A backup the installer made that equals the restored menu is no
    // longer needed.
    const std::string backup = join_install_path(directory_of(menu_file), kBackup);
    std::string a, b;
    if (read_whole_file(backup, a) && read_whole_file(menu_file, b) && a == b) host_remove(backup.c_str());
    return 99;
}

int choose_pop_number(const PopSlots& slots) {
    if (slots[16] >= 0) {
        for (int n = 15; n >= 0; --n) {
            if (slots[static_cast<std::size_t>(n)] < 0) return n;
        }
        return -1;
    }
    for (int n = 16; n >= 0; --n) {
        if (slots[static_cast<std::size_t>(n)] >= 0) return n + 1;
    }
    return 1;  // a menu without pull-downs: the product's is the first
}

int append_menu_template(const std::string& dir, const std::string& menu_file, const PopSlots& slots) {
    const auto tmpl = read_text_lines(join_install_path(dir, "MNU.TXT"));
    if (!tmpl) return -3;
    const int number = choose_pop_number(slots);
    if (number < 0) {
        ads_printf("KORA: every pull-down number of %s is in use; the menu is left as it is.\n", menu_file.c_str());
        return -4;
    }
    int result = 1;
    const std::string menu_dir = directory_of(menu_file);
    if (menu_file.find_first_of("\\/") != std::string::npos) {
        const std::string backup = join_install_path(menu_dir, kBackup);
        if (!file_exists(backup)) {
            copy_file_bytes(menu_file, backup);
            copy_file_bytes(menu_file, join_install_path(dir, kBackup));
            result = 2;
        }
    }
    auto lines = read_text_lines(menu_file);
    if (!lines) return 0;
    std::string end = "\r\n";
    if (!lines->empty() && !lines->back().end.empty()) end = lines->back().end;
    if (!lines->empty() && lines->back().end.empty()) lines->back().end = end;
    for (const auto& l : *tmpl) {
        TextLine out = l;
        if (starts_with_nocase(l.text, "***POP")) out.text = "***POP" + std::to_string(number);
        if (out.end.empty()) out.end = end;
        lines->push_back(out);
    }
    return write_text_lines(menu_file, *lines) ? result : 0;
}

int edit_acad_menu(const std::string& dir) {
    PopSlots slots;
    slots.fill(-1);
    resbuf rb{};
    if (ads_getvar("MENUNAME", &rb) != RTNORM || rb.restype != RTSTR || rb.resval.rstring == nullptr) return 0;
    const std::string name = rb.resval.rstring;
    std::free(rb.resval.rstring);
    if (name.empty()) return 0;
    std::string menu_file;
    if (!find_install_file(name + ".MNU", menu_file)) return 0;
    const int removed = remove_menu_block(menu_file, slots);
    if (install_state().install_mode == 0) return removed;
    return append_menu_template(dir, menu_file, slots);
}

void reload_acad_menu() {
    resbuf filedia{};
    const bool saved = ads_getvar("FILEDIA", &filedia) == RTNORM;
    resbuf zero{};
    zero.restype = RTSHORT;
    zero.resval.rint = 0;
    ads_setvar("FILEDIA", &zero);
    resbuf menu{};
    if (ads_getvar("MENUNAME", &menu) == RTNORM && menu.restype == RTSTR && menu.resval.rstring != nullptr) {
        trace_line(std::string(" Reload autocad menu:") + menu.resval.rstring);
        std::free(menu.resval.rstring);
    }
    ads_command(RTSTR, "._MENU", RTSTR, "", RTNONE);
    trace_line(" Reloaded menu");
    if (saved) ads_setvar("FILEDIA", &filedia);
}

}  // namespace kvi
