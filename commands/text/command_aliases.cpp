// Alias table, alias application and the keyword menus of the command layer.
#include "commands/text/command_aliases.h"

#include "foundation/settings/setting_services.h"

namespace kv {
namespace {

struct AliasState {
    std::vector<CommandAlias> aliases;
    std::string variables_menu{kVariablesMenu};
    std::string commands_menu{kCommandsMenu};
};

AliasState& alias_state() {
    static AliasState state;
    return state;
}

}  // namespace

void set_command_aliases(std::vector<CommandAlias> aliases) { alias_state().aliases = std::move(aliases); }

const std::vector<CommandAlias>& command_aliases() { return alias_state().aliases; }

void apply_aliases(std::size_t limit, std::string& text) {
    for (const CommandAlias& entry : alias_state().aliases) {
        if (entry.builtin.empty() || entry.alias == entry.builtin) continue;
        const auto at = text.find(entry.builtin);
        if (at == std::string::npos) continue;
        if (text.size() - entry.builtin.size() + entry.alias.size() > limit) continue;
        text.replace(at, entry.builtin.size(), entry.alias);
    }
}

int keyword_matches(std::string_view typed, std::string_view name) {
    if (typed == name) return 0;
    for (const CommandAlias& entry : alias_state().aliases) {
        if (entry.builtin == name && !entry.alias.empty() && entry.alias == typed) return 0;
    }
    return 1;
}

const std::string& variables_menu_text() { return alias_state().variables_menu; }
const std::string& commands_menu_text() { return alias_state().commands_menu; }
void set_variables_menu_text(std::string text) { alias_state().variables_menu = std::move(text); }
void set_commands_menu_text(std::string text) { alias_state().commands_menu = std::move(text); }

void reset_command_aliases() {
    AliasState& state = alias_state();
    state.aliases.clear();
    state.variables_menu = std::string(kVariablesMenu);
    state.commands_menu = std::string(kCommandsMenu);
}

}  // namespace kv
