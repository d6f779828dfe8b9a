// Text and path helpers of the installer: upper-casing, case-insensitive
// search, the Windows-style path joins it works with, and the text files it
// edits, read as lines that keep their own line ends.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvi {

std::string upper(std::string_view text);
// Position of the first occurrence of `word` in `text`, both compared in
// upper case, or -1.
int find_text_nocase(std::string_view text, std::string_view word);
bool starts_with_nocase(std::string_view text, std::string_view prefix);

// The path cut at the last separator, upper-cased ("C:\DIR.X\FILE.TXT" gives
// "C:\DIR.X"); a path without a separator stays whole.
std::string directory_of(std::string_view path);
// The directory and the name joined with one backslash, upper-cased; the
// name alone for an empty directory, the directory without its trailing
// backslash for an empty name.
std::string join_install_path(std::string_view directory, std::string_view name);
// "C:\KORAVIX" as LISP writes it: "C:/KORAVIX/".
std::string lisp_path_of(std::string_view path);
// The earlier of "<>" and "[]" in a line replaced by `text`.
std::string substitute_placeholder(std::string_view line, std::string_view text);
// A string as a LISP string literal: quoted, with \ and " escaped.
std::string lisp_quoted(std::string_view text);

// A dir.txt name that may be joined to a directory: relative, without a
// drive, without a ".." component and without control characters.
bool is_safe_list_name(std::string_view name);

// One line of a text file with its line end ("\n" or "\r\n"; none on a last
// line without one), so that a file written back from its lines is the
// same bytes.
struct TextLine {
    std::string text;  // without the line end
    std::string end;
};
using TextLines = std::vector<TextLine>;

std::optional<TextLines> read_text_lines(const std::string& path);
bool write_text_lines(const std::string& path, const TextLines& lines);
bool write_own_text_lines(const std::string& path, const TextLines& lines);
std::string joined_text(const TextLines& lines);
bool read_whole_file(const std::string& path, std::string& bytes);
// Replaces a file with the bytes in one atomic write of the host (a link to a
// file is written through, as the host's SAVE does); a failure is reported
// with the file's name and leaves the old file whole.
bool write_whole_file(const std::string& path, const std::string& bytes);
// The same for a file the installer owns (a copy, a list, a backup, its
// start-up and path files): a symbolic link there is not the installer's,
// so it is reported and neither followed nor replaced.
bool write_own_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);
// Whether the path is a symbolic link (dangling or not).
bool is_link(const std::string& path);
// Whether an existing file could be replaced now: the host does not hold it
// and it may be written. Nothing is opened, so nothing can be cut short.
bool file_replaceable(const std::string& path);
// The first of dir\a, dir\a\b, ... up to dir\name that is a symbolic link,
// or "" when none is.
std::string link_within(const std::string& dir, const std::string& name);

}  // namespace kvi
