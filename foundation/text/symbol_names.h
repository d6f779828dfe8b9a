// The host's rule for the names of layers, linetypes, text and dimension
// styles: a name taken from a drawing or from kvset.dat is sent to a command
// as one argument, and one that breaks the rule is refused before it is sent.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

inline constexpr std::size_t kSymbolNameLimit = 255;

// 1 for 1 to 255 letters, digits, '$', '-', '_' and bytes of non-ASCII
// characters, as the host's tables take them; 0 otherwise.
int symbol_name_ok(std::string_view name);
// Names of variables and table records compare without regard to case.
std::string upper_name(std::string_view name);
bool same_name(std::string_view a, std::string_view b);

}  // namespace kv
