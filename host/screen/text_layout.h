// Texts as they are shown: format codes read and removed, special
// characters (%%c, \U+2205, ...) counted as the one character they show,
// and MTEXT lines wrapped at the reference width. Widths follow the host's
// deterministic model: each character is as wide as the text is high
// (times the width factor).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

// The shown characters, lines separated by '\n'. `mtext` reads MTEXT's
// inline codes (\P, \~, \S, {\H..;}, ...); both kinds read %%c, %%d, %%p
// and drop %%u, %%o.
std::string shown_text(std::string_view raw, bool mtext);
// Characters of UTF-8 text.
std::size_t character_count(std::string_view utf8);

struct TextLines {
    std::vector<std::size_t> lengths;  // characters in each shown line
    std::size_t longest() const;
};
// The lines of shown text; with wrap_chars > 0 a line longer than that
// breaks at its last space that fits (a longer word stays whole).
TextLines text_lines(std::string_view shown, std::size_t wrap_chars = 0);

}  // namespace host
