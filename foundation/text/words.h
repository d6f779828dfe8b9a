// Word replacement in module texts: the plain substring rule that message
// and menu texts use when a built-in name is swapped for another.
#pragma once

#include <string>
#include <string_view>

namespace kv {

// Replaces the first occurrence of `word` (a plain substring match) in
// `text`; 1 when a replacement was made, else 0. An empty word matches
// nothing.
int replace_word(std::string& text, std::string_view word, std::string_view replacement);

}  // namespace kv
