// Loading the command and keyword names from the built-in lists, the menu
// messages and KVCOM.DAT.
#include "commands/text/command_names.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "commands/text/command_aliases.h"
#include "foundation/messages/messages.h"
#include "foundation/paths/search_paths.h"
#include "foundation/text/line_reader.h"
#include "foundation/text/words.h"
#include "host_files.h"

namespace kv {
namespace {

constexpr std::size_t kNameLineChars = 100;

constexpr std::array<std::string_view, kAliasCommandCount> kCommandNames = {
    "KVABOUT", "KVCOLOR", "KVCOM",   "KVDIM",     "KVORIG",  "KVRESCOL", "KVRESTOL",  "KVRESVAR", "KVRESALL",
    "KVSET",   "KVVAR",   "KVDEMO",  "KVASGEO",   "KVASDIM", "KVUSER",   "KVBLOCK",   "KVPOLY",   "KVLEN",
    "KVANG",   "KVSCALE", "KVLENLO", "KVCONTENT", "KVFREQQ", "KVHELP",   "KVHOWHELP", "KVSEARCH", "KVSUPPORT",
    "KVTIPS",  "KVTUTOR", "KVCEN",   "KVORDER",   "KVREF",   "KVUNREF",  "KVPROP",    "KVUNPROP"};

constexpr std::array<std::string_view, kAliasKeywordCount> kKeywordNames = {
    "Undo",    "rEdo",    "Redraw", "History", "Movie",   "Clean",   "Kvtips", "kvOrig", "Dimdec", "kvDim", "kvSet",
    "kvColor", "kvAbout", "kvVar",  "kvasGeo", "kvasDim", "kvBlock", "kvPoly", "kvUser", "kvLen",  "kvAng", "kvSCale"};

// Each name starts as its own alias, which apply_aliases takes to mean that there is nothing to
// replace.
std::vector<CommandAlias> built_in_table(const auto& names) {
    std::vector<CommandAlias> table;
    for (std::string_view name : names) table.push_back({std::string(name), std::string(name)});
    return table;
}

// Every blank but the last character becomes "/".
std::string slashed(std::string menu) {
    // Comparing i + 1 with the size spares the last character and also copes with an empty menu,
    // where size() - 1 would wrap. "A B " becomes "A/B ".
    for (std::size_t i = 0; i + 1 < menu.size(); ++i) {
        if (menu[i] == ' ') menu[i] = '/';
    }
    return menu;
}

// Only the two settings menus get slashes; the other two keep their blanks as separators. Each is
// cut to its slot here, before put_into_menu measures it.
KeywordMenus menus_from_messages() {
    KeywordMenus menus;
    menus.pick_loop = message_text(161);
    menus.value_prompt = message_text(162);
    menus.variables = slashed(message_text(163));
    menus.commands = slashed(message_text(164));
    for (std::string* menu : {&menus.pick_loop, &menus.value_prompt, &menus.variables, &menus.commands}) {
        if (menu->size() > kMenuSlotChars) menu->resize(kMenuSlotChars);
    }
    return menus;
}

// The first occurrence of the keyword, when the menu stays within its slot.
void put_into_menu(std::string& menu, std::string_view keyword, std::string_view alias) {
    // A menu of 134 characters would grow to 137 if a keyword of 4 became an alias of 7, so it
    // keeps the built-in word. The length is tested before it is known whether the menu contains
    // the keyword at all.
    if (menu.size() - keyword.size() + alias.size() > kMenuSlotChars) return;
    replace_word(menu, keyword, alias);
}

void set_alias(std::vector<CommandAlias>& table, const std::string& name, const std::string& alias) {
    for (CommandAlias& row : table) {
        if (row.builtin == name) row.alias = alias;
    }
}

bool keeps_character(char c, bool command) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == ',' || c == '-' || (command && c == '_');
}

// Characters that are not kept are dropped rather than ending the alias, so blanks vanish and "d d
// ;note" gives "dd". Only a semicolon ends it. An underscore survives in a command alias but not
// in a keyword alias. The result may be empty, which load_command_names checks.
std::string filtered_alias(std::string_view text, bool command) {
    std::string alias;
    for (char c : text) {
        if (c == ';') break;
        if (keeps_character(c, command)) alias += c;
    }
    return alias;
}

// The known name the line names after `prefix`, followed by a blank.
template <class Names>
bool names_known(std::string_view rest, const Names& names, std::string& name) {
    for (std::string_view candidate : names) {
        // The blank required after the name keeps "KVLEN" from matching a line for "KVLENLO", and
        // the strict size test makes sure there is a character to look at. A name at the very end
        // of the line is therefore not known.
        if (rest.size() > candidate.size() && rest.substr(0, candidate.size()) == candidate &&
            rest[candidate.size()] == ' ') {
            name = std::string(candidate);
            return true;
        }
    }
    return false;
}

}  // namespace

const std::array<std::string_view, kAliasCommandCount>& alias_command_names() { return kCommandNames; }
const std::array<std::string_view, kAliasKeywordCount>& alias_keyword_names() { return kKeywordNames; }

// "._" marks a command and a lone "_" a keyword: "._KVDIM dd" gives "KVDIM" and "dd", "_Undo u"
// gives "Undo" and "u". The name comes back without its prefix. On 0 neither output is written.
int parse_alias_line(std::string_view line, std::string& name, std::string& alias) {
    bool command = false;
    bool known = false;
    if (line.substr(0, 2) == "._") {
        command = true;
        known = names_known(line.substr(2), kCommandNames, name);
    } else if (!line.empty() && line[0] == '_') {
        known = names_known(line.substr(1), kKeywordNames, name);
    }
    if (!known) return 0;
    // names_known has made sure of a blank right after the name, and no name contains one, so the
    // first blank in the line is where the alias begins.
    alias = filtered_alias(line.substr(line.find(' ') + 1), command);
    return 1;
}

// Tables and menus are built locally and handed over together at the end. Without a readable
// KVCOM.DAT the built-in names and the message menus are still installed, replacing whatever an
// earlier load had set.
void load_command_names() {
    std::vector<CommandAlias> commands = built_in_table(kCommandNames);
    std::vector<CommandAlias> keywords = built_in_table(kKeywordNames);
    KeywordMenus menus = menus_from_messages();

    std::string path;
    std::FILE* file = nullptr;
    // Like KVLOAD, the aliases come from the support path and the home
    // folder only: a drawing's folder cannot rename the commands.
    if (find_on_support_path("KVCOM.DAT", path) != 0) file = host_fopen(path.c_str(), "r");
    if (file != nullptr) {
        std::string line;
        // The end mark is tested only after the line that came with it has been handled, so a last
        // line without a line feed still counts. The continue statements go through the same test
        // and cannot run past the end.
        for (int end = 0; end != -1;) {
            end = read_line(file, kNameLineChars, line);
            std::string name, alias;
            if (parse_alias_line(line, name, alias) == 0) continue;
            // An empty or over-long alias keeps the built-in name.
            if (alias.empty() || alias.size() > kNameSlotChars) continue;
            // An accepted line is never empty, so its first character can be read; it is "_" for a
            // keyword and "." for a command. Keyword aliases must go into both the menus and the
            // table, since the user reads the one and keyword_matches compares with the other.
            if (line[0] == '_') {
                for (std::string* menu : {&menus.pick_loop, &menus.value_prompt, &menus.variables, &menus.commands}) {
                    put_into_menu(*menu, name, alias);
                }
                set_alias(keywords, name, alias);
            } else {
                set_alias(commands, name, alias);
            }
        }
        std::fclose(file);
    }
    set_command_aliases(std::move(commands));
    set_keyword_aliases(std::move(keywords));
    set_keyword_menus(std::move(menus));
}

}  // namespace kv
