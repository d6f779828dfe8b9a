// The merge of the product's pull-down menu (template MNU.TXT) into
// AutoCAD's current menu file, its removal, and the reload of the menu.
#pragma once

#include <array>
#include <string>

namespace kvi {

// Pull-down numbers 0 to 16 of a menu: -1 free, n used by "***POPn".
using PopSlots = std::array<int, 17>;

// KORA:acadmnu: 0 no menu; 99 remove mode; 1 appended, 2 appended after the
// backups, -3 no MNU.TXT, -4 every pull-down number in use.
int edit_acad_menu(const std::string& dir);
// The product block taken out of a menu file; the slots it leaves used.
int remove_menu_block(const std::string& menu_file, PopSlots& slots);
int append_menu_template(const std::string& dir, const std::string& menu_file, const PopSlots& slots);
// The number the product's sections take: -1 when every slot is used.
int choose_pop_number(const PopSlots& slots);
// KORA:unloadmenu.
void reload_acad_menu();

}  // namespace kvi
