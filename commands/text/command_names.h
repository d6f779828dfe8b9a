// The built-in command and keyword names, and the reader of the user's alias
// file KVCOM.DAT that rebuilds the name tables and keyword menus of
// command_aliases.h from them before a command asks anything.
//
// KVCOM.DAT, one entry a line: "._KVDIM dd" gives KVDIM the alias dd,
// "_Undo u" gives the keyword Undo the alias u. Names are matched exactly
// (case-sensitive); other lines are ignored.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kv {

inline constexpr std::size_t kAliasCommandCount = 35;
inline constexpr std::size_t kAliasKeywordCount = 22;

// In the order of the name table.
const std::array<std::string_view, kAliasCommandCount>& alias_command_names();
const std::array<std::string_view, kAliasKeywordCount>& alias_keyword_names();

// Rebuilds both name tables and the four menus: the built-in names, the
// menus from their messages, then the aliases of KVCOM.DAT (looked up on the
// support path; missing, nothing more). A later line for the same name
// overrides an earlier one in the tables; the menus take the first. An alias
// that does not fit its slot, or a menu it would make too long, is refused
// and the built-in word kept.
void load_command_names();

// 1 when the line is a command alias ("._NAME alias") or a keyword alias
// ("_Keyword alias") of a known name, with the name and the filtered alias
// (letters, digits, "," and "-", and "_" in a command alias, up to a ";");
// else 0. The alias may come out empty.
int parse_alias_line(std::string_view line, std::string& name, std::string& alias);

}  // namespace kv
