// The start-up file edits: the product block at the head of ACAD.LSP (from
// the template LSP.TXT), KVACAD.LSP from KVACAD.TXT, the alias file
// KVCOM.LSP from the user's KVCOM.DAT, and the install directory in the
// search path of ACAD.INI or ACAD.BAT.
#pragma once

#include <optional>
#include <string>

namespace kvi {

// KORA:acadlsp: remove mode 99 (4 when one end of a block is left, -2 when
// ACAD.LSP cannot be written); install mode 0 inserted, 2 created, 1
// protected, 3 already there, 4 one end of a block without the other found
// (the file is left as it is), -2 a file cannot be written, -3 no LSP.TXT or
// one that is not the block.
int edit_acad_lsp(const std::string& dir, const std::string& acad_dir);
// KORA:acadini: 9 remove mode (-2 when ACAD.INI cannot be written); 0 added, 3 already there, 10 no search-path
// line, 2 no ACAD.INI.
int edit_acad_ini(const std::string& dir, const std::string& acad_dir);
// KORA:acadbat: 2 no file; 0 install mode, 99 remove mode.
int edit_acad_bat(const std::string& dir, const std::string& bat_path);

// Every whole start-up block (its exact first line, then its exact last
// line) taken out of ACAD.LSP, and nothing else: 99; 4 when a line holding
// one end of a block without the other is left (reported); -2 when the file
// cannot be written.
int remove_acad_lsp_block(const std::string& acad_lsp);
// One KVCOM.DAT line as its KVCOM.LSP line, or nothing.
std::optional<std::string> install_alias_line_to_defun(const std::string& line);
// Writes KVCOM.LSP from KVCOM.DAT in the directory; the alias lines written.
int write_install_alias_lisp(const std::string& dir);

// A directory removed from, and added to, the search-path lines of a file.
int remove_from_search_path(const std::string& file, const std::string& dir, bool bat);
int add_to_search_path(const std::string& file, const std::string& dir, bool bat);

}  // namespace kvi
