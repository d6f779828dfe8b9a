// The writer of KVCOM.LSP.
#include "commands/text/alias_file.h"

#include <array>
#include <cctype>
#include <cstdio>

#include "commands/text/command_aliases.h"
#include "foundation/paths/search_paths.h"
#include "foundation/runtime/console_output.h"
#include "foundation/text/line_reader.h"
#include "foundation/text/path_text.h"
#include "host_files.h"

namespace kv {
namespace {

constexpr std::size_t kLispLineChars = 256;

// The order in which a line's command is looked for; "._KVLEN " (with its
// blank) is not a prefix of a KVLENLO line.
constexpr std::array<std::string_view, 35> kDefinitionOrder = {
    "KVABOUT",  "KVANG",    "KVASDIM",  "KVASGEO",   "KVBLOCK",  "KVCEN",   "KVCOLOR",   "KVCOM",   "KVCONTENT",
    "KVDIM",    "KVFREQQ",  "KVHELP",   "KVHOWHELP", "KVLEN",    "KVLENLO", "KVORIG",    "KVPOLY",  "KVRESALL",
    "KVRESCOL", "KVRESTOL", "KVRESVAR", "KVSCALE",   "KVSEARCH", "KVSET",   "KVSUPPORT", "KVTIPS",  "KVTUTOR",
    "KVUSER",   "KVVAR",    "KVDEMO",   "KVORDER",   "KVREF",    "KVUNREF", "KVPROP",    "KVUNPROP"};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool write_all(std::FILE* file, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

}  // namespace

int plain_alias_name(std::string_view alias) {
    if (alias.empty() || alias.size() > kNameSlotChars) return 0;
    for (char c : alias) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '_' && c != '-') return 0;
    }
    return 1;
}

AliasLine alias_line_to_defun(std::string_view line, std::string& out) {
    const auto blank = line.find(' ');
    if (blank == std::string_view::npos || blank < 2) return AliasLine::Nothing;
    std::string alias;
    for (char c : line.substr(blank + 1)) {
        if (!is_blank(c)) alias += c;
    }
    if (alias.empty()) return AliasLine::Nothing;
    std::string_view command;
    for (std::string_view name : kDefinitionOrder) {
        const std::string key = "._" + std::string(name) + " ";
        if (line.substr(0, key.size()) == key) {
            command = name;
            break;
        }
    }
    if (command.empty()) return AliasLine::Nothing;
    if (alias == line.substr(2, blank - 2)) return AliasLine::Nothing;
    if (plain_alias_name(alias) == 0) return AliasLine::Refused;
    out = "(defun C:" + alias + "()(C:" + std::string(command) + "))";
    return AliasLine::Definition;
}

int write_alias_lisp() {
    std::string dat_path;
    if (find_support_file(0, "KVCOM.DAT", dat_path) == 0) return -1;
    std::FILE* dat = host_fopen(dat_path.c_str(), "r");
    if (dat == nullptr) return -2;
    std::string lsp_path;
    if (find_support_file(0, "KVCOM.LSP", lsp_path) == 0) {
        const auto cut = dat_path.find_last_of("\\/");
        lsp_path = join_path(cut == std::string::npos ? std::string() : dat_path.substr(0, cut), "KVCOM.LSP");
    }
    std::FILE* lsp = host_fopen(lsp_path.c_str(), "w");
    if (lsp == nullptr) {
        std::fclose(dat);
        return -3;
    }
    std::string text = ";:: Koravista V3.1 Start\n;\n";
    int count = 0;
    int number = 0;
    std::string line;
    for (int end = 0; end != -1;) {
        end = read_line(dat, kLispLineChars, line);
        if (end == -1 && line.empty()) break;
        ++number;
        if (line.rfind("//", 0) == 0 || line.rfind(';', 0) == 0) continue;
        std::string definition;
        switch (alias_line_to_defun(line, definition)) {
            case AliasLine::Definition:
                text += definition + "\n";
                ++count;
                break;
            case AliasLine::Refused:
                print_text("KVCOM.DAT: line " + std::to_string(number) +
                           " refused, the alias is not a plain name: " + line + "\n");
                break;
            case AliasLine::Nothing: break;
        }
    }
    text += ";\n;:: Koravista V3.1 End \n";
    std::fclose(dat);
    const bool written = write_all(lsp, text);
    if (std::fclose(lsp) != 0 || !written) return -3;
    return count;
}

}  // namespace kv
