// String-valued system variables read from the host (ACADVER, PLATFORM,
// DWGPREFIX, ...), copied out so that the host's string is released at once.
#pragma once

#include <string>

namespace kv {

// The variable's text, or empty when it is unknown or not a string.
std::string string_variable(const char* name);

}  // namespace kv
