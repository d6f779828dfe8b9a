// The start-up file edits. Files are read as lines that keep their own line
// ends, and every edit first removes what an earlier installation put there,
// so that installing twice leaves one copy and removing restores the file.
// An edited file is built whole in memory and replaced in one atomic write:
// there are no temporary copies beside ACAD.LSP, ACAD.INI or ACAD.BAT, and
// an edit that fails leaves the user's file as it was.
#include "installer/common/startup_files.h"

#include "installer/common/install_locations.h"
#include "installer/common/install_state.h"
#include "installer/common/install_text.h"

#include "ads.h"

#include <cctype>
#include <string_view>
#include <utility>
#include <vector>

namespace kvi {

namespace {

// The start-up block is known by its exact first and last lines (those of
// LSP.TXT), never by a word: a user's line that names the product is the
// user's.
constexpr std::string_view kBlockFirst =
    ";;; Koravista: the lines from here to the closing Koravista line belong to the product.";
constexpr std::string_view kBlockLast = ";;; Koravista end";
constexpr const char* kAliasStart = ";:: Koravista V3.0.5 Start";
constexpr const char* kAliasEnd = ";:: Koravista V3.0.5 End";

constexpr const char* kAliasKeys[] = {"._KVABOUT ",   "._KVANG ",    "._KVASDIM ", "._KVASGEO ",   "._KVBLOCK ",
                                      "._KVCOLOR ",   "._KVCEN ",    "._KVCOM ",   "._KVCONTENT ", "._KVDEMO ",
                                      "._KVDIM ",     "._KVFREQQ ",  "._KVHELP ",  "._KVHOWHELP ", "._KVLEN ",
                                      "._KVLENLO ",   "._KVORIG ",   "._KVPOLY ",  "._KVRESALL ",  "._KVRESCOL ",
                                      "._KVRESTOL ",  "._KVRESVAR ", "._KVSCALE ", "._KVSEARCH ",  "._KVSET ",
                                      "._KVSUPPORT ", "._KVTIPS ",   "._KVTUTOR ", "._KVUSER ",    "._KVVAR "};

std::string line_end_of(const TextLines& lines) {
    for (const auto& l : lines) {
        if (!l.end.empty()) return l.end;
    }
    return "\n";
}

// The whole blocks of a file (first and last line indexes, in order) and
// the lines that hold one end of a block without the other.
struct BlockScan {
    std::vector<std::pair<std::size_t, std::size_t>> whole;
    std::vector<std::size_t> halves;
};

BlockScan scan_startup_blocks(const TextLines& lines) {
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    BlockScan scan;
    std::size_t open = kNone;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].text == kBlockFirst) {
            if (open != kNone) scan.halves.push_back(open);
            open = i;
        } else if (lines[i].text == kBlockLast) {
            if (open != kNone) {
                scan.whole.emplace_back(open, i);
                open = kNone;
            } else {
                scan.halves.push_back(i);
            }
        }
    }
    if (open != kNone) scan.halves.push_back(open);
    return scan;
}

void report_halves(const std::string& file, const BlockScan& scan) {
    for (std::size_t i : scan.halves) {
        ads_printf("KORA: %s: line %d holds one end of the start-up block without the other; it is left as it is.\n",
                   file.c_str(), static_cast<int>(i + 1));
    }
}

bool template_is_block(const TextLines& tmpl) {
    return tmpl.size() >= 2 && tmpl.front().text == kBlockFirst && tmpl.back().text == kBlockLast &&
           scan_startup_blocks(tmpl).whole.size() == 1;
}

// The template's lines with the placeholder replaced by the directory in
// LISP form.
TextLines substituted(const TextLines& tmpl, const std::string& dir) {
    TextLines out = tmpl;
    const std::string lisp_dir = lisp_path_of(dir);
    for (auto& l : out) {
        l.text = substitute_placeholder(l.text, lisp_dir);
        if (l.end.empty()) l.end = line_end_of(tmpl);
    }
    return out;
}

std::string acad_lsp_path(const std::string& acad_dir) {
    if (!acad_dir.empty()) {
        const std::string in_acad = join_install_path(acad_dir, "ACAD.LSP");
        if (file_exists(in_acad)) return in_acad;
    }
    std::string found;
    if (find_install_file("ACAD.LSP", found)) return found;
    return "ACAD.LSP";
}

int add_acad_lsp_block(const std::string& acad_lsp, const std::string& dir, const std::string& acad_dir) {
    const std::string lsp_txt = join_install_path(dir, "LSP.TXT");
    const auto tmpl = read_text_lines(lsp_txt);
    if (tmpl && !template_is_block(*tmpl)) {
        ads_printf("KORA: %s does not begin and end with the lines of the start-up block; %s is left as it is.\n",
                   lsp_txt.c_str(), acad_lsp.c_str());
        return -3;
    }
    if (auto existing = read_text_lines(acad_lsp)) {
        for (const auto& l : *existing) {
            if (find_text_nocase(l.text, "AutoCAD PROTECTED") >= 0) return 1;
        }
        const BlockScan scan = scan_startup_blocks(*existing);
        if (!scan.whole.empty()) return 3;
        // Half a block (reported by the removal before this) is the user's
        // to mend: a second one is not added beside it.
        if (!scan.halves.empty()) return 4;
        if (!tmpl) return -3;
        TextLines out = substituted(*tmpl, dir);
        // The user's last line keeps its missing line end: the file's bytes
        // after the block are exactly what they were.
        out.insert(out.end(), existing->begin(), existing->end());
        return write_text_lines(acad_lsp, out) ? 0 : -2;
    }
    if (!tmpl) return -3;
    // A new start-up file goes where the host reads it: the folder given,
    // else the folder of the host's program; the install folder only when
    // neither is known.
    std::string host_dir = acad_dir;
    if (host_dir.empty()) find_acad_dir(host_dir);
    std::string target = join_install_path(dir, "ACAD.LSP");
    char search[512];
    if (ads_findfile("ACAD.LSP", search) != RTNORM && !host_dir.empty())
        target = join_install_path(host_dir, "ACAD.LSP");
    return write_text_lines(target, substituted(*tmpl, dir)) ? 2 : -2;
}

void write_kvacad_lisp(const std::string& dir) {
    const auto tmpl = read_text_lines(join_install_path(dir, "KVACAD.TXT"));
    if (!tmpl) return;
    write_own_text_lines(join_install_path(dir, "KVACAD.LSP"), substituted(*tmpl, dir));
}

bool plain_symbol(const std::string& alias) {
    if (alias.empty() || alias.size() > 32) return false;
    for (char c : alias) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
    }
    return true;
}

// The search-path line's kind: the prefix ("ACAD=", "SET ACAD =" ...) or "".
std::string search_path_prefix(const std::string& text, bool bat) {
    const char* forms[2][2] = {{"ACAD=", "ACAD ="}, {"SET ACAD=", "SET ACAD ="}};
    for (const char* form : forms[bat ? 1 : 0]) {
        if (starts_with_nocase(text, form)) return text.substr(0, std::string(form).size());
    }
    return {};
}

}  // namespace

int remove_acad_lsp_block(const std::string& acad_lsp) {
    auto lines = read_text_lines(acad_lsp);
    if (!lines) return 99;
    const BlockScan scan = scan_startup_blocks(*lines);
    report_halves(acad_lsp, scan);
    const int result = scan.halves.empty() ? 99 : 4;
    if (scan.whole.empty()) return result;
    TextLines kept;
    auto block = scan.whole.begin();
    for (std::size_t i = 0; i < lines->size(); ++i) {
        while (block != scan.whole.end() && block->second < i) ++block;
        if (block != scan.whole.end() && block->first <= i && i <= block->second) continue;
        kept.push_back((*lines)[i]);
    }
    // The file goes only when nothing of the user's remains in it.
    if (kept.empty()) {
        if (host_remove(acad_lsp.c_str()) != 0) {
            ads_printf("KORA: cannot remove %s\n", acad_lsp.c_str());
            return -2;
        }
        return result;
    }
    return write_text_lines(acad_lsp, kept) ? result : -2;
}

std::optional<std::string> install_alias_line_to_defun(const std::string& line) {
    if (line.rfind("//", 0) == 0 || line.rfind(";", 0) == 0) return std::nullopt;
    const auto blank = line.find(' ');
    if (blank == std::string::npos || blank < 2) return std::nullopt;
    std::string alias;
    for (std::size_t i = blank + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') alias += c;
    }
    if (alias.empty()) return std::nullopt;
    const char* key = nullptr;
    for (const char* k : kAliasKeys) {
        if (starts_with_nocase(line, k)) {
            key = k;
            break;
        }
    }
    if (key == nullptr) return std::nullopt;
    if (alias == line.substr(2, blank - 2)) return std::nullopt;
    if (!plain_symbol(alias)) {
        ads_printf("KVCOM.DAT: line refused, the alias is not a plain name: %s\n", line.c_str());
        return std::nullopt;
    }
    std::string command(key + 2);
    command.pop_back();
    return "(defun C:" + alias + "()(C:" + command + "))";
}

int write_install_alias_lisp(const std::string& dir) {
    const auto dat = read_text_lines(join_install_path(dir, "KVCOM.DAT"));
    if (!dat) return 0;
    std::string text = std::string(kAliasStart) + "\n;\n";
    int count = 0;
    for (const auto& l : *dat) {
        if (auto defun = install_alias_line_to_defun(l.text)) {
            text += *defun + "\n";
            ++count;
        }
    }
    text += std::string(";\n") + kAliasEnd + "\n";
    write_own_file(join_install_path(dir, "KVCOM.LSP"), text);
    return count;
}

int edit_acad_lsp(const std::string& dir, const std::string& acad_dir) {
    const std::string acad_lsp = acad_lsp_path(acad_dir);
    const int removed = remove_acad_lsp_block(acad_lsp);
    if (install_state().install_mode == 0) return removed;
    const int result = removed == -2 ? -2 : add_acad_lsp_block(acad_lsp, dir, acad_dir);
    write_kvacad_lisp(dir);
    write_install_alias_lisp(dir);
    return result;
}

int remove_from_search_path(const std::string& file, const std::string& dir, bool bat) {
    auto lines = read_text_lines(file);
    if (!lines) return 2;
    if (dir.empty()) return 21;
    const std::string d = upper(dir);
    const std::string patterns[] = {"=" + d + ";", ";" + d + ";", "=" + d + "\\;", ";" + d + "\\;"};
    TextLines out;
    bool changed = false;
    for (auto& l : *lines) {
        if (!bat && starts_with_nocase(l.text, "KORAVIX.KORAVISTA=")) {
            changed = true;
            continue;
        }
        if (!search_path_prefix(l.text, bat).empty()) {
            const std::string up = upper(l.text);
            for (const auto& p : patterns) {
                const auto at = up.find(p);
                if (at == std::string::npos) continue;
                // The leading "=" or ";" stays; the directory and the ";" after it go.
                l.text.erase(at + 1, p.size() - 1);
                changed = true;
                break;
            }
        }
        out.push_back(l);
    }
    if (changed && !write_text_lines(file, out)) return -2;
    return 9;
}

int add_to_search_path(const std::string& file, const std::string& dir, bool bat) {
    auto lines = read_text_lines(file);
    if (!lines) return 2;
    const std::string d = upper(dir);
    bool any = false;
    for (const auto& l : *lines) {
        if (search_path_prefix(l.text, bat).empty()) continue;
        if (!bat) {
            const std::string up = upper(l.text);
            if (up.find("=" + d + ";") != std::string::npos || up.find(";" + d + ";") != std::string::npos) return 3;
        }
        any = true;
        break;
    }
    if (!any) return bat ? 0 : 10;
    bool first = true;
    for (auto& l : *lines) {
        const std::string prefix = search_path_prefix(l.text, bat);
        if (prefix.empty()) continue;
        const std::string value = l.text.substr(prefix.size());
        if (value.empty() && !first) continue;
        first = false;
        const std::string form = prefix.back() == '=' && prefix[prefix.size() - 2] == ' '
                                     ? (bat ? "SET ACAD =" : "ACAD =")
                                     : (bat ? "SET ACAD=" : "ACAD=");
        l.text = form + dir + ";" + value;
    }
    return write_text_lines(file, *lines) ? 0 : 9;
}

int edit_acad_ini(const std::string& dir, const std::string& acad_dir) {
    std::string ini;
    if (!acad_dir.empty() && file_exists(join_install_path(acad_dir, "ACAD.INI"))) {
        ini = join_install_path(acad_dir, "ACAD.INI");
    } else {
        char found[512];
        if (ads_findfile("ACAD.INI", found) == RTNORM) ini = found;
    }
    if (ini.empty()) return install_state().install_mode == 0 ? 9 : 2;
    const int removed = remove_from_search_path(ini, dir, false);
    if (install_state().install_mode == 0) return removed == -2 ? -2 : 9;
    return add_to_search_path(ini, dir, false);
}

int edit_acad_bat(const std::string& dir, const std::string& bat_path) {
    if (!file_exists(bat_path)) return 2;
    remove_from_search_path(bat_path, dir, true);
    if (install_state().install_mode == 0) return 99;
    add_to_search_path(bat_path, dir, true);
    return 0;
}

}  // namespace kvi
