// The module's own text files (kvset.dat, kvcolor.dat, kvtext.dat): read
// whole, and replaced whole through the host's one writer, so that a failed
// write leaves the old file as it was and is reported with the file's name.
#pragma once

#include <string>
#include <string_view>

namespace kv {

// The bytes of the file; false when it cannot be opened or read.
bool read_whole_file(const std::string& path, std::string& bytes);

// Replaces the file with text in one call of the host's writer; false with
// why it failed (without the path), for a caller with its own report.
bool replace_whole_file(const std::string& path, std::string_view text, std::string& why);

// Replaces the file with text in one call of the host's writer. On failure
// answers false with the report `Cannot write "path": why.`, which is
// printed with a line feed, or stored in *failure when that is given.
bool write_whole_file(const std::string& path, std::string_view text, std::string* failure = nullptr);

}  // namespace kv
