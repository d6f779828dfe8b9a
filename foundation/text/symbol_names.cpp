// Symbol names as the host's tables accept them.
#include "foundation/text/symbol_names.h"

#include <cctype>

namespace kv {

int symbol_name_ok(std::string_view name) {
    if (name.empty() || name.size() > kSymbolNameLimit) return 0;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // The unsigned value keeps isalnum within its defined range, and bytes from 0x80 up pass
        // without asking it. "A-1" passes; "A 1" fails at the space.
        if (u < 0x80 && std::isalnum(u) == 0 && c != '$' && c != '-' && c != '_') return 0;
    }
    return 1;
}

std::string upper_name(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool same_name(std::string_view a, std::string_view b) {
    // Upper-casing goes byte by byte and keeps the length, so unequal sizes settle it without
    // making copies.
    return a.size() == b.size() && upper_name(a) == upper_name(b);
}

}  // namespace kv
