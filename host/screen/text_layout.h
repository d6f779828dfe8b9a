// Texts as they are shown: format codes read and removed, special
// characters (%%c, \U+2205, ...) counted as the one character they show,
// and MTEXT lines wrapped at the reference width. Widths follow the host's
// deterministic model: each character is as wide as the text is high
// (times the width factor).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// How a stacked fraction (\Sa^b;) is shown: as its wider part (what the
// width model counts) or as "a/b" (what a picture writes out, a space
// apart from a number before it).
enum class Stacks { Wider, Slashed };

// The shown characters, lines separated by '\n'. `mtext` reads MTEXT's
// inline codes (\P, \~, \S, {\H..;}, ...); both kinds read %%c, %%d, %%p
// and drop %%u, %%o. \U+XXXX and %%nnn become their characters.
std::string shown_text(std::string_view raw, bool mtext, Stacks stacks = Stacks::Wider);
// The generic SVG font family a text style's font is shown in, or nothing
// when it cannot be shown (the style is a shape file, or its font draws
// symbols, not letters). Any other font file, TrueType or SHX, is shown:
// typewriter fonts as "monospace", roman, complex and other serifed ones as
// "serif", the rest (txt, simplex, isocp, arial, ...) as "sans-serif".
std::optional<std::string> text_font_family(std::string_view font_file, bool shape_file);
// Characters of UTF-8 text.
std::size_t character_count(std::string_view utf8);

struct TextLines {
    std::vector<std::size_t> lengths;  // characters in each shown line
    std::size_t longest() const;
};
// The lines of shown text; with wrap_chars > 0 a line longer than that
// breaks at its last space that fits (a longer word stays whole).
TextLines text_lines(std::string_view shown, std::size_t wrap_chars = 0);
// The same lines as text.
std::vector<std::string> wrapped_lines(std::string_view shown, std::size_t wrap_chars = 0);

}  // namespace host
