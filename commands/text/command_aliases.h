// The user's command and keyword names as the command layer holds them: the
// table of the 35 commands that may have an alias, the table of the 22
// keywords, and the four keyword menus with the aliases put in. The reader of
// the alias file (command_names.h) fills them; until it runs every text keeps
// its built-in names. The lower layers reach apply_aliases through their
// message services.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Names and aliases fit a slot of 32 characters; a menu, 135.
inline constexpr std::size_t kNameSlotChars = 32;
inline constexpr std::size_t kMenuSlotChars = 135;

// One row of a name table: the built-in command or keyword name and the
// user's name for it (equal to the name when there is no alias).
struct CommandAlias {
    std::string builtin;
    std::string alias;
};

void set_command_aliases(std::vector<CommandAlias> aliases);
const std::vector<CommandAlias>& command_aliases();
void set_keyword_aliases(std::vector<CommandAlias> aliases);
const std::vector<CommandAlias>& keyword_aliases();

// For every row of the command table, replaces the first occurrence of its
// built-in name in the text by the alias; a replacement that would make the
// text longer than `limit` characters is not made.
void apply_aliases(std::size_t limit, std::string& text);

// 0 when `typed` equals the built-in `name` exactly or, for a keyword of the
// keyword table, its alias; otherwise not 0. Case-sensitive.
int keyword_matches(std::string_view typed, std::string_view name);

// The keyword menus: of the pick loop, of the value prompt, and the two
// settings menus that the setting prompts show ("/"-separated).
struct KeywordMenus {
    std::string pick_loop;
    std::string value_prompt;
    std::string variables;
    std::string commands;
};
const KeywordMenus& keyword_menus();
void set_keyword_menus(KeywordMenus menus);
const std::string& variables_menu_text();
const std::string& commands_menu_text();
void set_variables_menu_text(std::string text);
void set_commands_menu_text(std::string text);

// Back to the built-in menus and empty name tables.
void reset_command_aliases();

}  // namespace kv
