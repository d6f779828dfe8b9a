// Name tables, alias application and the keyword menus of the command layer.
#include "commands/text/command_aliases.h"

#include <utility>

#include "foundation/settings/setting_services.h"

namespace kv {
namespace {

// The settings menus are the setting prompts' own texts.
KeywordMenus built_in_menus() {
    // The order follows the fields of KeywordMenus: pick loop, value prompt, variables, commands.
    return {"Undo rEdo Redraw History Movie Kvtips kvOrig Clean ?", "Undo rEdo Redraw History Movie Kvtips Dimdec ?",
            kVariablesMenu, kCommandsMenu};
}

struct AliasState {
    std::vector<CommandAlias> commands;
    std::vector<CommandAlias> keywords;
    KeywordMenus menus = built_in_menus();
};

AliasState& alias_state() {
    static AliasState state;
    return state;
}

}  // namespace

void set_command_aliases(std::vector<CommandAlias> aliases) { alias_state().commands = std::move(aliases); }
const std::vector<CommandAlias>& command_aliases() { return alias_state().commands; }
void set_keyword_aliases(std::vector<CommandAlias> aliases) { alias_state().keywords = std::move(aliases); }
const std::vector<CommandAlias>& keyword_aliases() { return alias_state().keywords; }

// Rows are applied in table order to the text as changed so far. A row with an empty name or an
// alias equal to its name is skipped, so a table straight from the built-in names changes nothing.
void apply_aliases(std::size_t limit, std::string& text) {
    for (const CommandAlias& entry : alias_state().commands) {
        if (entry.builtin.empty() || entry.alias == entry.builtin) continue;
        const auto at = text.find(entry.builtin);
        if (at == std::string::npos) continue;
        // The name was found, so the text is at least as long and the unsigned subtraction cannot
        // wrap. For "KVDIM" to "dd" in a text of 12 characters the new length is 12 - 5 + 2 = 9. A
        // replacement that does not fit is skipped, and later rows are still tried.
        if (text.size() - entry.builtin.size() + entry.alias.size() > limit) continue;
        text.replace(at, entry.builtin.size(), entry.alias);
    }
}

int keyword_matches(std::string_view typed, std::string_view name) {
    if (typed == name) return 0;
    for (const CommandAlias& entry : alias_state().keywords) {
        // The test for an empty alias keeps empty input from matching a row without one.
        if (entry.builtin == name && !entry.alias.empty() && entry.alias == typed) return 0;
    }
    return 1;
}

const KeywordMenus& keyword_menus() { return alias_state().menus; }
// Replaces the menus in place, so a reference from keyword_menus sees the new texts.
void set_keyword_menus(KeywordMenus menus) { alias_state().menus = std::move(menus); }
const std::string& variables_menu_text() { return alias_state().menus.variables; }
const std::string& commands_menu_text() { return alias_state().menus.commands; }
void set_variables_menu_text(std::string text) { alias_state().menus.variables = std::move(text); }
void set_commands_menu_text(std::string text) { alias_state().menus.commands = std::move(text); }

void reset_command_aliases() { alias_state() = AliasState{}; }

}  // namespace kv
