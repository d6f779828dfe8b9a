// The start-up file edits. Files are read as lines that keep their own line
// ends, and every edit first removes what an earlier installation put there,
// so that installing twice leaves one copy and removing restores the file.
#include "installer/common/startup_files.h"

#include "installer/common/install_locations.h"
#include "installer/common/install_state.h"
#include "installer/common/install_text.h"

#include "ads.h"

#include <cctype>

namespace kvi {

namespace {

constexpr const char* kBlockMarker = ";;; Koravista";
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

bool is_block_line(const std::string& text) { return starts_with_nocase(text, kBlockMarker); }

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
    const auto tmpl = read_text_lines(join_install_path(dir, "LSP.TXT"));
    if (auto existing = read_text_lines(acad_lsp)) {
        for (const auto& l : *existing) {
            if (find_text_nocase(l.text, "AutoCAD PROTECTED") >= 0) return 1;
            if (find_text_nocase(l.text, "Koravista") >= 0) return 3;
        }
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
    write_text_lines(join_install_path(dir, "KVACAD.LSP"), substituted(*tmpl, dir));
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
    int first = -1, last = -1;
    for (int i = 0; i < static_cast<int>(lines->size()); ++i) {
        if (!is_block_line((*lines)[static_cast<std::size_t>(i)].text)) continue;
        if (first < 0) first = i;
        last = i;
    }
    if (first < 0) return 99;
    TextLines kept;
    for (int i = 0; i < static_cast<int>(lines->size()); ++i) {
        if (i < first || i > last) kept.push_back((*lines)[static_cast<std::size_t>(i)]);
    }
    // The file goes only when nothing of the user's remains in it.
    if (kept.empty()) {
        host_remove(acad_lsp.c_str());
    } else {
        write_text_lines(acad_lsp, kept);
    }
    return 99;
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
    write_whole_file(join_install_path(dir, "KVCOM.LSP"), text);
    return count;
}

int edit_acad_lsp(const std::string& dir, const std::string& acad_dir) {
    const std::string acad_lsp = acad_lsp_path(acad_dir);
    remove_acad_lsp_block(acad_lsp);
    if (install_state().install_mode == 0) return 99;
    const int result = add_acad_lsp_block(acad_lsp, dir, acad_dir);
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
    if (changed) write_text_lines(file, out);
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
    remove_from_search_path(ini, dir, false);
    if (install_state().install_mode == 0) return 9;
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
