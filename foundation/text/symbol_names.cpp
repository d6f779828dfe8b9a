// Symbol names as the host's tables accept them.
#include "foundation/text/symbol_names.h"

#include <cctype>

namespace kv {

int symbol_name_ok(std::string_view name) {
    if (name.empty() || name.size() > kSymbolNameLimit) return 0;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) == 0 && c != '$' && c != '-' && c != '_') return 0;
    }
    return 1;
}

}  // namespace kv
