// The writer of KVCOM.LSP.
#include "commands/text/alias_file.h"

#include <algorithm>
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

// The command an alias line names: after "._" up to the first blank.
std::string_view command_name_of(std::string_view line) {
    if (line.substr(0, 2) != "._") return {};
    const std::string_view rest = line.substr(2);
    const auto end = rest.find_first_of(" \t\r\n");
    return end == std::string_view::npos ? rest : rest.substr(0, end);
}

// One of the commands a user may name otherwise (the names are exact).
bool takes_alias(std::string_view name) {
    return std::find(kDefinitionOrder.begin(), kDefinitionOrder.end(), name) != kDefinitionOrder.end();
}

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
    if (line.substr(0, 2) != "._") return AliasLine::Nothing;
    const auto blank = line.find(' ');
    const std::string_view name = command_name_of(line);
    if (!takes_alias(name)) return AliasLine::UnknownCommand;
    std::string alias;
    if (blank != std::string_view::npos) {
        for (char c : line.substr(blank + 1)) {
            if (!is_blank(c)) alias += c;
        }
    }
    if (alias.empty()) return AliasLine::NoAlias;
    if (alias == name) return AliasLine::Nothing;
    if (plain_alias_name(alias) == 0) return AliasLine::Refused;
    out = "(defun C:" + alias + "()(C:" + std::string(name) + "))";
    return AliasLine::Definition;
}

std::string refused_alias_line(AliasLine result, int number, std::string_view line) {
    std::string reason;
    const std::string name(command_name_of(line));
    switch (result) {
        case AliasLine::Refused: reason = "the alias is not a plain name"; break;
        case AliasLine::NoAlias: reason = "no alias follows " + name; break;
        case AliasLine::UnknownCommand:
            if (name.empty()) {
                reason = "no command name follows \"._\"";
            } else {
                reason = name + " is not a command that can have an alias";
                std::string capitals = name;
                for (char& c : capitals) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                if (capitals != name && takes_alias(capitals)) reason += " (command names are written in capitals)";
            }
            break;
        case AliasLine::Nothing:
        case AliasLine::Definition: return {};
    }
    std::string shown(line);
    while (!shown.empty() && is_blank(shown.back())) shown.pop_back();
    return "KVCOM.DAT: line " + std::to_string(number) + " refused, " + reason + ": " + shown + "\n";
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
        const AliasLine result = alias_line_to_defun(line, definition);
        if (result == AliasLine::Definition) {
            text += definition + "\n";
            ++count;
        } else if (const std::string refusal = refused_alias_line(result, number, line); !refusal.empty()) {
            print_text(refusal);
        }
    }
    text += ";\n;:: Koravista V3.1 End \n";
    std::fclose(dat);
    const bool written = write_all(lsp, text);
    if (std::fclose(lsp) != 0 || !written) return -3;
    return count;
}

}  // namespace kv
