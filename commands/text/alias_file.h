// KVCOM.LSP, the LISP file that makes the user's command aliases typeable:
// each "._KVDIM dd" line of KVCOM.DAT becomes "(defun C:dd()(C:KVDIM))".
// The file is loaded at start-up, so an alias is written only when it is a
// plain name (letters, digits, "_" and "-", at most 32 characters); any other
// alias is refused with the number of its line, since pasted into the
// definition it could run code of its own.
#pragma once

#include <string>
#include <string_view>

namespace kv {

// What alias_line_to_defun made of one line.
enum class AliasLine {
    Nothing,         // not a command alias line (a comment, a keyword alias), or an alias naming its own command
    Definition,      // `out` holds the definition
    Refused,         // the alias is not a plain name
    UnknownCommand,  // "._NAME alias" where NAME is none of the commands that can have an alias
    NoAlias,         // a known command with nothing after it
};

AliasLine alias_line_to_defun(std::string_view line, std::string& out);

// The report of a command alias line that gives no definition, with its line
// number in KVCOM.DAT; empty for a line that is no refusal.
std::string refused_alias_line(AliasLine result, int number, std::string_view line);

// 1 for a name that LISP takes as one plain symbol.
int plain_alias_name(std::string_view alias);

// The text of KVCOM.LSP made from the bytes of KVCOM.DAT, with `count` the
// number of definitions in it. Lines end at a line feed (with a carriage
// return before it, if any); a line longer than 256 characters is one line
// all the same, and an alias line that long is refused. Each refused line
// is printed with its number in the file.
std::string alias_lisp_text(std::string_view dat, int& count);

// KVCOM.DAT (on the support path or in the home directory, never taken
// from the drawing's folder) to KVCOM.LSP (found the same way, else beside
// KVCOM.DAT), replaced whole by alias_lisp_text. The number of definitions
// written, or -1 when KVCOM.DAT is not found, -2 when it cannot
// be read, -3 when KVCOM.LSP cannot be written (reported with its name; the
// old file stays as it was).
int write_alias_lisp();

}  // namespace kv
