// Where the module finds its files: the host's program directory, the home
// directory the installer put the module in (registered module path, then
// KORAPATH.DAT in the host's directory, then the support path), and the
// support-file search that asks the host first and the home directory second.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

// Paths longer than this are cut to it.
inline constexpr std::size_t kMaxPathLength = 519;

// The host's program directory without a trailing separator; "none" and 0
// when it cannot be found (nothing is cached then).
int acad_directory(std::string& out);
// 1 with the home directory in `out`, 0 with `out` untouched. Cached on
// success only, so a later call (after an install) can still find it. A
// KORAPATH.DAT that names no folder, a missing one or a drive's top folder
// is reported once and passed over.
int home_directory(std::string& out);
// The full path of a file found by the host's search or in the home
// directory; 0 with an empty result. The first argument has no effect.
int find_support_file(int ignored, std::string_view name, std::string& result);

// As find_support_file, but never in the drawing's folder (unless that is
// on the support path or the home directory): the search for files the
// module writes, or that decide what the host runs, which a folder of
// drawings must neither supply nor have overwritten.
int find_on_support_path(std::string_view name, std::string& result);

// The first line of KORAPATH.DAT in the host's directory, without its line
// end and outer blanks (a folder name may hold blanks). 1 when the file was
// read, even when the line is empty.
int read_korapath_file(std::string& out);
// The folder of the module file registered for loading on demand, without
// the trailing separator.
int registered_home_directory(std::string& out);
// The registry path of the module's loader key under the host's current
// product; 0 when the host's product cannot be read.
int loader_key_path(std::string& out);

// Forgets both cached directories.
void reset_search_paths();

}  // namespace kv
