// Names in a drawing and in the host (layers, blocks, tables, variables,
// commands, keywords) compare without regard to case.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Case-insensitive comparison of names.
bool same_name(std::string_view a, std::string_view b);
// The name in capitals (ASCII letters only).
std::string upper(std::string_view s);

}  // namespace host
