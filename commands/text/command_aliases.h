// The user's command aliases: their application to texts, keyword matching,
// and the two keyword menus. The alias table is filled by the reader of the
// alias file; until then it is empty and every text keeps its built-in names.
// The lower layers reach apply_aliases through their message services.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv {

// One alias: the built-in command or keyword name and the user's name for it.
struct CommandAlias {
    std::string builtin;
    std::string alias;
};

void set_command_aliases(std::vector<CommandAlias> aliases);
const std::vector<CommandAlias>& command_aliases();

// For every alias of the table, replaces the first occurrence of its built-in
// name in the text; a replacement that would make the text longer than
// `limit` characters is not made.
void apply_aliases(std::size_t limit, std::string& text);

// 0 when `typed` equals the built-in `name` exactly or the user's alias for
// it; otherwise not 0.
int keyword_matches(std::string_view typed, std::string_view name);

// The keyword menus shown by the setting prompts; the alias-file reader puts
// the user's aliases in place of built-in keywords.
const std::string& variables_menu_text();
const std::string& commands_menu_text();
void set_variables_menu_text(std::string text);
void set_commands_menu_text(std::string text);
// Back to the built-in menus and an empty alias table.
void reset_command_aliases();

}  // namespace kv
