// Joining a directory and a file name the way every file of the module is
// named: Windows-style, with exactly one backslash between the two.
#pragma once

#include <string>
#include <string_view>

namespace kv {

// "dir\name", or "dirname" when dir already ends in a backslash, or the bare
// name when dir is empty.
std::string join_path(std::string_view directory, std::string_view name);

}  // namespace kv
