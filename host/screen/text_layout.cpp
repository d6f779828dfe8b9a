// Reading MTEXT format codes. A code starts with a backslash; those with an
// argument end at ';' (\A1; \H2.5x; \fArial|b0; ...), the stacking code
// \Sa^b; shows a above b (counted as its wider part), and braces only group.
#include "host/screen/text_layout.h"

#include <algorithm>
#include <cctype>

namespace host {
namespace {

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
        while (j < s.size() && j < i + 5 && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
        out += '?';
        i = j;
        return true;
    } else {
        return false;
    }
    i += 3;
    return true;
}

// One stacked fraction "a^b", "a/b" or "a#b": the wider part.
std::string stacked(std::string_view body) {
    const std::size_t cut = body.find_first_of("^/#");
    if (cut == std::string_view::npos) return std::string(body);
    std::string a(body.substr(0, cut)), b(body.substr(cut + 1));
    return character_count(a) >= character_count(b) ? a : b;
}

}  // namespace

std::string shown_text(std::string_view s, bool mtext) {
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
                    while (j < s.size() && j < i + 7 && std::isxdigit(static_cast<unsigned char>(s[j]))) ++j;
                    out += '?';
                    i = j;
                } else {
                    i += 2;
                }
                break;
            case 'S': {
                const std::size_t end = s.find(';', i + 2);
                const std::string_view body =
                    s.substr(i + 2, end == std::string_view::npos ? std::string_view::npos : end - i - 2);
                out += stacked(body);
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

std::size_t character_count(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(
        utf8.begin(), utf8.end(), [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; }));
}

std::size_t TextLines::longest() const {
    return lengths.empty() ? 0 : *std::max_element(lengths.begin(), lengths.end());
}

TextLines text_lines(std::string_view shown, std::size_t wrap_chars) {
    TextLines out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t nl = shown.find('\n', start);
        const std::string_view line =
            shown.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        std::vector<std::size_t> words;  // word lengths, in order
        std::size_t word = 0;
        bool any = false;
        for (std::size_t k = 0; k <= line.size(); ++k) {
            if (k == line.size() || line[k] == ' ') {
                words.push_back(word);
                word = 0;
            } else if ((static_cast<unsigned char>(line[k]) & 0xC0) != 0x80) {
                ++word;
                any = true;
            }
        }
        if (wrap_chars == 0 || !any) {
            out.lengths.push_back(character_count(line));
        } else {
            std::size_t current = 0;
            bool started = false;
            for (std::size_t w : words) {
                const std::size_t with = started ? current + 1 + w : w;
                if (started && with > wrap_chars) {
                    out.lengths.push_back(current);
                    current = w;
                } else {
                    current = with;
                }
                started = true;
            }
            out.lengths.push_back(current);
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return out;
}

}  // namespace host
