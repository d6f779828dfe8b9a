// The writer of KVCOM.LSP.
#include "commands/text/alias_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <vector>

#include "commands/text/command_aliases.h"
#include "foundation/core/console_output.h"
#include "foundation/messages/module_files.h"
#include "foundation/paths/search_paths.h"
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

// The lines of the file, each without its line end (a line feed, with a
// carriage return before it); a last line without a line feed counts too.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool is_comment(std::string_view line) { return line.substr(0, 2) == "//" || line.substr(0, 1) == ";"; }

// A line as a report shows it: control characters (a NUL would end the
// printed text there) as "?", and an over-long line cut.
std::string shown_line(std::string_view line) {
    constexpr std::size_t kShownChars = kLispLineChars;
    std::string shown(line.substr(0, kShownChars));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') c = '?';
    if (line.size() > kShownChars) shown += "...";
    return shown;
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
        case AliasLine::NoAlias: reason = "no alias follows " + shown_line(name); break;
        case AliasLine::UnknownCommand:
            if (name.empty()) {
                reason = "no command name follows \"._\"";
            } else {
                reason = shown_line(name) + " is not a command that can have an alias";
                std::string capitals = name;
                for (char& c : capitals) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                if (capitals != name && takes_alias(capitals)) reason += " (command names are written in capitals)";
            }
            break;
        case AliasLine::Nothing:
        case AliasLine::Definition: return {};
    }
    while (!line.empty() && is_blank(line.back())) line.remove_suffix(1);
    return "KVCOM.DAT: line " + std::to_string(number) + " refused, " + reason + ": " + shown_line(line) + "\n";
}

std::string alias_lisp_text(std::string_view dat, int& count) {
    std::string text = ";:: Koravista V3.1 Start\n;\n";
    count = 0;
    int number = 0;
    for (const std::string_view line : lines_of(dat)) {
        ++number;
        if (is_comment(line)) continue;
        if (line.size() > kLispLineChars) {
            // Too long to be an alias line, and never read as two.
            if (line.substr(0, 2) == "._")
                print_text("KVCOM.DAT: line " + std::to_string(number) + " refused, it is longer than " +
                           std::to_string(kLispLineChars) + " characters: " + shown_line(line) + "\n");
            continue;
        }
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
    return text;
}

int write_alias_lisp() {
    // Both files only on the support path or in the home directory: a
    // folder of drawings neither supplies the aliases nor has its own
    // KVCOM.LSP replaced.
    std::string dat_path;
    if (find_on_support_path("KVCOM.DAT", dat_path) == 0) return -1;
    std::string dat;
    if (!read_whole_file(dat_path, dat)) return -2;
    std::string lsp_path;
    if (find_on_support_path("KVCOM.LSP", lsp_path) == 0) {
        const auto cut = dat_path.find_last_of("\\/");
        lsp_path = join_path(cut == std::string::npos ? std::string() : dat_path.substr(0, cut), "KVCOM.LSP");
    }
    int count = 0;
    const std::string text = alias_lisp_text(dat, count);
    // Replaced whole: a failed write leaves the old file as it was.
    if (!write_whole_file(lsp_path, text)) return -3;
    return count;
}

}  // namespace kv
