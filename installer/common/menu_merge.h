// The merge of the product's pull-down menu (template MNU.TXT) into
// AutoCAD's current menu file, its removal, and the reload of the menu.
#pragma once

#include "installer/common/install_text.h"

#include <array>
#include <string>

namespace kvi {

// Pull-down numbers 0 to 16 of a menu: -1 free, n used by "***POPn".
using PopSlots = std::array<int, 17>;

// KORA:acadmnu: 0 no menu; 99 remove mode; 1 appended, 2 appended after the
// backups, -3 no MNU.TXT or one that is not the product's pull-down, -4
// every pull-down number in use; in both modes 4 when part of the product's
// pull-down is in the menu (reported, left as it is, nothing appended) and
// -2 when the menu cannot be written.
int edit_acad_menu(const std::string& dir);
// Every whole product pull-down (a "***POPn" header and the exact section
// lines) taken out of a menu file, and nothing else; the slots the other
// pull-downs use are marked. 99, 4 or -2 as above.
int remove_menu_block(const std::string& menu_file, PopSlots& slots);
// Whether a template is one "***POP" header and the product's section.
bool menu_template_is_section(const TextLines& tmpl);
int append_menu_template(const std::string& dir, const std::string& menu_file, const PopSlots& slots);
// The number the product's sections take: -1 when every slot is used.
int choose_pop_number(const PopSlots& slots);
// KORA:unloadmenu.
void reload_acad_menu();

}  // namespace kvi
