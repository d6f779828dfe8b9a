// printf-style formatting into a std::string, for the ads_printf of the host
// and of the link library (which does not link the host).
#pragma once

#include <cstdarg>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace host {

// The text `format` makes of `args` (consumed); nothing when the format is
// refused by the C library.
inline std::optional<std::string> format_text(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) return std::nullopt;
    std::vector<char> buf(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(buf.data(), buf.size(), format, args);
    return std::string(buf.data(), static_cast<std::size_t>(n));
}

}  // namespace host
