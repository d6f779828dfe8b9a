// First-occurrence word replacement.
#include "foundation/text/words.h"

namespace kv {

int replace_word(std::string& text, std::string_view word, std::string_view replacement) {
    // find would match an empty word at position 0 and the replacement would be inserted in front.
    if (word.empty()) return 0;
    const auto at = text.find(word);
    if (at == std::string::npos) return 0;
    text.replace(at, word.size(), replacement);
    return 1;
}

}  // namespace kv
