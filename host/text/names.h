// Text rules the whole host shares: names in a drawing and in the host
// (layers, blocks, tables, variables, commands, keywords) compare without
// regard to case, and answers, lines and fields are trimmed of white space.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// Case-insensitive comparison of names.
bool same_name(std::string_view a, std::string_view b);
// The name in capitals (ASCII letters only).
std::string upper(std::string_view s);
// The text without leading and trailing white space (blank, tab, CR, LF,
// vertical tab, form feed).
std::string_view trim(std::string_view s);

// Hashing and equality of names without regard to case, for maps keyed by
// names: a name looked up in any case is found without an upper-case copy
// of it being made.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept;
};
struct NameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return same_name(a, b); }
};

}  // namespace host
