// Keyword lists of ads_initget: "Undo Redo eXit" with an optional global
// part after " _" ("Rückgängig Wiederholen _Undo Redo Exit"). The capital
// letters of a keyword are its short form; the whole word or any start of it
// longer than the short form also matches, in any case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct Keyword {
    std::string local;   // as shown and typed
    std::string global;  // as returned to the program
};

std::vector<Keyword> parse_keyword_list(std::string_view list);

// The keyword an answer names, or nullopt. A short form that matches exactly
// wins over a start of another word; otherwise the first in the list.
std::optional<Keyword> match_keyword(const std::vector<Keyword>& keywords, std::string_view answer);

}  // namespace host
