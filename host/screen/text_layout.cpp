// Reading MTEXT format codes. A code starts with a backslash; those with an
// argument end at ';' (\A1; \H2.5x; \fArial|b0; ...), the stacking code
// \Sa^b; shows a above b (counted as its wider part), and braces only group.
#include "host/screen/text_layout.h"

#include <algorithm>
#include <cctype>

namespace host {
namespace {

// A character as UTF-8; '?' for one that cannot be shown (a control
// character, a surrogate, past the last code point).
std::string utf8(unsigned long code) {
    if (code < 0x20 || code == 0x7F || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return "?";
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

// "%%c" and friends as the character shown; false when `s` at i is none.
bool percent_code(std::string_view s, std::size_t& i, std::string& out) {
    if (i + 2 >= s.size() || s[i] != '%' || s[i + 1] != '%') return false;
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i + 2])));
    if (c == 'c')
        out += "\xC3\xB8";  // diameter sign
    else if (c == 'd')
        out += "\xC2\xB0";  // degree sign
    else if (c == 'p')
        out += "\xC2\xB1";  // plus-minus
    else if (c == '%')
        out += '%';
    else if (c == 'u' || c == 'o' || c == 'k') {
        // underline, overline, strike: not characters
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
        std::size_t j = i + 2;
        unsigned long code = 0;
        while (j < s.size() && j < i + 5 && std::isdigit(static_cast<unsigned char>(s[j])))
            code = code * 10 + static_cast<unsigned long>(s[j++] - '0');
        out += code <= 0xFF ? utf8(code) : "?";
        i = j;
        return true;
    } else {
        return false;
    }
    i += 3;
    return true;
}

std::string_view trimmed(std::string_view part) {
    const std::size_t first = part.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return part.substr(first, part.find_last_not_of(' ') - first + 1);
}

bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool ascii_alnum(char c) { return ascii_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// One stacked fraction "a^b", "a/b" or "a#b": the wider part, or "a/b".
// Written out on one line, the spaces that only align the two parts go, and
// a stack that starts with a digit stands a space apart from a letter or
// digit before it ("75" and "0" over "-0.05" as "75 0/-0.05", not "750/-0.05";
// "2" and "1" over "2" as "2 1/2").
std::string stacked(std::string_view body, Stacks stacks, std::string_view before) {
    const std::size_t cut = body.find_first_of("^/#");
    if (cut == std::string_view::npos) return std::string(body);
    if (stacks == Stacks::Wider) {
        std::string a(body.substr(0, cut)), b(body.substr(cut + 1));
        return character_count(a) >= character_count(b) ? a : b;
    }
    const std::string a(trimmed(body.substr(0, cut))), b(trimmed(body.substr(cut + 1)));
    std::string out = b.empty() ? a : a.empty() ? b : a + "/" + b;
    if (!out.empty() && ascii_digit(out.front()) && !before.empty() && ascii_alnum(before.back()))
        out.insert(0, 1, ' ');
    return out;
}

}  // namespace

std::string shown_text(std::string_view s, bool mtext, Stacks stacks) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        if (percent_code(s, i, out)) continue;
        const char c = s[i];
        if (!mtext || (c != '\\' && c != '{' && c != '}')) {
            out += c;
            ++i;
            continue;
        }
        if (c == '{' || c == '}') {
            ++i;
            continue;
        }
        if (i + 1 >= s.size()) break;
        const char code = s[i + 1];
        switch (code) {
            case 'P':
            case 'X':
                out += '\n';
                i += 2;
                break;
            case '~':
                out += ' ';
                i += 2;
                break;
            case '\\':
            case '{':
            case '}':
                out += code;
                i += 2;
                break;
            case 'L':
            case 'l':
            case 'O':
            case 'o':
            case 'K':
            case 'k': i += 2; break;
            case 'U':
            case 'u':
                // \U+XXXX: one character.
                if (i + 2 < s.size() && s[i + 2] == '+') {
                    std::size_t j = i + 3;
                    unsigned long code = 0;
                    while (j < s.size() && j < i + 7 && std::isxdigit(static_cast<unsigned char>(s[j]))) {
                        const char x = static_cast<char>(std::tolower(static_cast<unsigned char>(s[j++])));
                        code = code * 16 + static_cast<unsigned long>(x <= '9' ? x - '0' : x - 'a' + 10);
                    }
                    out += j > i + 3 ? utf8(code) : "?";
                    i = j;
                } else {
                    i += 2;
                }
                break;
            case 'S': {
                const std::size_t end = s.find(';', i + 2);
                const std::string_view body =
                    s.substr(i + 2, end == std::string_view::npos ? std::string_view::npos : end - i - 2);
                out += stacked(body, stacks, out);
                i = end == std::string_view::npos ? s.size() : end + 1;
                break;
            }
            default: {
                // A code with an argument up to ';' (A, C, c, F, f, H, Q, T, W, p ...).
                const std::size_t end = s.find(';', i + 2);
                i = end == std::string_view::npos ? s.size() : end + 1;
                break;
            }
        }
    }
    return out;
}

std::optional<std::string> text_font_family(std::string_view font_file, bool shape_file) {
    if (shape_file) return std::nullopt;
    // The file's name without folder and extension, in lower case.
    std::string name(font_file.substr(
        font_file.find_last_of("/\\") == std::string_view::npos ? 0 : font_file.find_last_of("/\\") + 1));
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    auto has = [&](std::string_view part) { return name.find(part) != std::string::npos; };
    auto starts = [&](std::string_view part) { return name.starts_with(part); };
    if (starts("sym") || starts("syastro") || has("wingding") || has("webding") || has("marlett") || has("gdt"))
        return std::nullopt;
    if (has("mono") || has("cour") || has("consol")) return "monospace";
    if (has("sans")) return "sans-serif";
    if ((starts("roman") && name != "romans") || starts("complex") || starts("italic") || starts("gothic") ||
        starts("script") || starts("greek") || has("times") || has("serif") || has("georgia") || has("garamond") ||
        has("cambria"))
        return "serif";
    return "sans-serif";
}

std::size_t character_count(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(
        utf8.begin(), utf8.end(), [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; }));
}

std::size_t TextLines::longest() const {
    return lengths.empty() ? 0 : *std::max_element(lengths.begin(), lengths.end());
}

TextLines text_lines(std::string_view shown, std::size_t wrap_chars) {
    TextLines out;
    for (const std::string& line : wrapped_lines(shown, wrap_chars)) out.lengths.push_back(character_count(line));
    return out;
}

std::vector<std::string> wrapped_lines(std::string_view shown, std::size_t wrap_chars) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t nl = shown.find('\n', start);
        const std::string_view line =
            shown.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (wrap_chars == 0 ||
            character_count(line) == static_cast<std::size_t>(std::count(line.begin(), line.end(), ' '))) {
            out.emplace_back(line);
        } else {
            // Words (runs between single spaces) fill a line up to wrap_chars
            // characters; a longer word stays whole.
            std::string current;
            bool started = false;
            std::size_t from = 0;
            for (;;) {
                const std::size_t space = line.find(' ', from);
                const std::string_view word =
                    line.substr(from, space == std::string_view::npos ? std::string_view::npos : space - from);
                if (started && character_count(current) + 1 + character_count(word) > wrap_chars) {
                    out.push_back(std::move(current));
                    current = std::string(word);
                } else {
                    if (started) current += ' ';
                    current += word;
                }
                started = true;
                if (space == std::string_view::npos) break;
                from = space + 1;
            }
            out.push_back(std::move(current));
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return out;
}

}  // namespace host
