// Handles as hexadecimal text, shared by the parts of the drawing database
// (store, loader, repairs, writer).
#pragma once

#include "host/text/names.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

inline bool parse_handle(std::string_view text, std::uint64_t& out) {
    text = trim(text);
    if (text.empty() || text.size() > 16) return false;
    std::uint64_t v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v << 4 | static_cast<std::uint64_t>(d);
    }
    out = v;
    return true;
}

// Upper-case digits, no leading zeros ("0" for zero).
inline std::string hex_handle(std::uint64_t v) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char buf[16];
    char* at = buf + sizeof buf;
    do {
        *--at = kDigits[v & 15];
        v >>= 4;
    } while (v != 0);
    return std::string(at, buf + sizeof buf);
}

}  // namespace host
