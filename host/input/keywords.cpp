// Keyword matching with the capital-letter abbreviation rule.
#include "host/input/keywords.h"
#include "host/text/names.h"

#include <cctype>
#include <sstream>

namespace host {
namespace {

// The capital letters (and digits following them) of a word; the whole word
// when it has no capitals.
std::string short_form(const std::string& word) {
    // "eXit" gives "X", "LType2" gives "LT2" and "undo", with no capital, gives "UNDO"; a digit
    // before the first capital is skipped.
    std::string out;
    for (char c : word) {
        if (std::isupper(static_cast<unsigned char>(c)) ||
            (!out.empty() && std::isdigit(static_cast<unsigned char>(c)))) {
            out += c;
        }
    }
    return out.empty() ? upper(word) : out;
}

std::vector<std::string> words(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

}  // namespace

std::vector<Keyword> parse_keyword_list(std::string_view list) {
    std::string_view local = list;
    std::string_view global;
    // The first underscore splits the list only at its start or after a space; when it stands
    // inside a word, the whole list is local.
    if (auto at = list.find('_'); at != std::string_view::npos && (at == 0 || list[at - 1] == ' ')) {
        local = list.substr(0, at);
        global = list.substr(at + 1);
    }
    auto locals = words(local);
    auto globals = words(global);
    std::vector<Keyword> out;
    for (std::size_t i = 0; i < locals.size(); ++i) {
        // Pairs go by position, so both parts must keep the same order; a local word without a
        // partner serves as its own global name, and surplus global words are dropped.
        out.push_back({locals[i], i < globals.size() ? globals[i] : locals[i]});
    }
    return out;
}

std::optional<Keyword> match_keyword(const std::vector<Keyword>& keywords, std::string_view answer) {
    std::string a = upper(answer);
    while (!a.empty() && a.back() == ' ') a.pop_back();
    while (!a.empty() && a.front() == ' ') a.erase(0, 1);
    if (a.empty()) return std::nullopt;
    // "_Word" names the keyword by its global form.
    if (a[0] == '_' && a.size() > 1) {
        std::string g = a.substr(1);
        // Whole global names are tried before starts of them, so a complete name is not taken by
        // an earlier, longer keyword.
        for (const auto& k : keywords) {
            if (upper(k.global) == g) return k;
        }
        for (const auto& k : keywords) {
            std::string whole = upper(k.global);
            if (g.size() >= short_form(k.global).size() && whole.compare(0, g.size(), g) == 0) return k;
        }
        return std::nullopt;
    }
    for (const auto& k : keywords) {
        if (upper(short_form(k.local)) == a || upper(k.local) == a) return k;
    }
    for (const auto& k : keywords) {
        std::string whole = upper(k.local);
        // The start must be longer than the short form, whose exact match was tried above: for
        // "eXit", "EX" matches here but "E" does not.
        if (a.size() > short_form(k.local).size() && whole.compare(0, a.size(), a) == 0) return k;
    }
    return std::nullopt;
}

}  // namespace host
