// The setting prompts: how each setting is asked for on the host's command
// line (its message, the accepted values, asking again after a refusal), the
// two keyword menus, the resets and the command and settings listings.
// Every prompt reads kvset.dat first and writes it again when it changed a
// value; the outcome is left in the settings record's prompt_status.
#pragma once

namespace kv {

// Asks for the setting `id` (1 to 11, -9, 21 to 24, 90 to 92, 102, 271,
// 999); any other id asks nothing.
void prompt_setting(int id);

// 90: the text page with every command and the settings; 91: the commands;
// 92: the settings.
void show_listing(int which);
// Messages 56 to 63; mode 2 adds the model and reset commands.
void list_commands(int mode);
void list_settings();

// Act on one keyword of the variables or the commands menu.
void variables_menu_choice(const char* keyword);
void commands_menu_choice(const char* keyword);

}  // namespace kv
