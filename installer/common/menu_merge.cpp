// Menu merge. The product's pull-down is known by its own "***POP" header
// followed by its exact section lines, never by a word, so a user's item
// that names the product stays; it is appended at the end of the menu with a
// free pull-down number.
#include "installer/common/menu_merge.h"

#include "installer/common/install_locations.h"
#include "installer/common/install_state.h"
#include "installer/common/install_text.h"

#include "ads.h"

#include <cctype>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace kvi {

namespace {

constexpr const char* kBackup = "ACADMNU.BAK";

// The product's section after its "***POPn" header, as MNU.TXT holds it.
constexpr std::string_view kProductSection[] = {"**KORAVISTA",
                                                "[Koravista]",
                                                "[Change a Dimension]^C^CKVDIM",
                                                "[Settings...]^C^CKVSET",
                                                "[Colours...]^C^CKVCOLOR",
                                                "[Demo...]^C^CKVDEMO",
                                                "[Help]^C^CKVHELP",
                                                "[About Koravista]^C^CKVABOUT"};
constexpr std::size_t kSectionSize = std::size(kProductSection);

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

// A header as the installer writes it: "***POP" and the number, nothing else.
bool is_product_header(const std::string& text) {
    if (text.size() <= 6 || text.size() > 8 || text.compare(0, 6, "***POP") != 0) return false;
    for (std::size_t i = 6; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

// The product's section whole at line i (its header and every section line).
bool whole_section_at(const TextLines& lines, std::size_t i) {
    if (!is_product_header(lines[i].text) || lines.size() - i < kSectionSize + 1) return false;
    for (std::size_t k = 0; k < kSectionSize; ++k) {
        if (lines[i + 1 + k].text != kProductSection[k]) return false;
    }
    return true;
}

bool copy_file_bytes(const std::string& from, const std::string& to) {
    std::string bytes;
    return read_whole_file(from, bytes) && write_own_file(to, bytes);
}

}  // namespace

bool menu_template_is_section(const TextLines& tmpl) {
    if (tmpl.size() != kSectionSize + 1 || !starts_with_nocase(tmpl.front().text, "***POP")) return false;
    for (std::size_t k = 0; k < kSectionSize; ++k) {
        if (tmpl[k + 1].text != kProductSection[k]) return false;
    }
    return true;
}

int remove_menu_block(const std::string& menu_file, PopSlots& slots) {
    auto lines = read_text_lines(menu_file);
    if (!lines) return 99;
    TextLines kept;
    bool removed = false;
    int result = 99;
    for (std::size_t i = 0; i < lines->size(); ++i) {
        const TextLine& line = (*lines)[i];
        if (whole_section_at(*lines, i)) {
            // The product's own number becomes free again.
            removed = true;
            i += kSectionSize;
            continue;
        }
        if (line.text == kProductSection[0]) {
            // The section's name without the whole section: the user changed
            // it, so it is left for the user.
            ads_printf("KORA: %s: line %d holds part of the product's pull-down; it is left as it is.\n",
                       menu_file.c_str(), static_cast<int>(i + 1));
            result = 4;
        }
        if (find_text_nocase(line.text, "***POP") >= 0) {
            const int n = pop_number(line.text);
            if (n >= 0 && n <= 16) slots[static_cast<std::size_t>(n)] = n;
        }
        kept.push_back(line);
    }
    if (!removed) return result;
    if (!write_text_lines(menu_file, kept)) return -2;
    // A backup the installer made that equals the restored menu is no
    // longer needed.
    const std::string backup = join_install_path(directory_of(menu_file), kBackup);
    std::string a, b;
    if (read_whole_file(backup, a) && read_whole_file(menu_file, b) && a == b) host_remove(backup.c_str());
    return result;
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
    const std::string mnu_txt = join_install_path(dir, "MNU.TXT");
    const auto tmpl = read_text_lines(mnu_txt);
    if (!tmpl) return -3;
    if (!menu_template_is_section(*tmpl)) {
        ads_printf("KORA: %s is not the product's pull-down; the menu is left as it is.\n", mnu_txt.c_str());
        return -3;
    }
    const int number = choose_pop_number(slots);
    if (number < 0) {
        ads_printf("KORA: every pull-down number of %s is in use; the menu is left as it is.\n", menu_file.c_str());
        return -4;
    }
    int result = 1;
    const std::string menu_dir = directory_of(menu_file);
    if (menu_file.find_first_of("\\/") != std::string::npos) {
        const std::string backup = join_install_path(menu_dir, kBackup);
        if (!file_exists(backup) && !is_link(backup)) {
            const bool made = copy_file_bytes(menu_file, backup);
            if (copy_file_bytes(menu_file, join_install_path(dir, kBackup)) && made) result = 2;
        } else if (is_link(backup)) {
            // Not the installer's backup: neither followed nor replaced.
            ads_printf("KORA: %s is a link; no backup of the menu is made there.\n", backup.c_str());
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
    // Part of the product's pull-down left in the menu: a second one is not
    // added beside it.
    if (install_state().install_mode == 0 || removed != 99) return removed;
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
