// The capital-letter abbreviation rule of keyword lists.
#include "host/input/keywords.h"

#include <gtest/gtest.h>

namespace {

TEST(Keywords, AbbreviationsWholeWordsAndLongerStarts) {
    auto kw = host::parse_keyword_list("Undo Redo eXit LType LAyer");
    const std::pair<const char*, const char*> cases[] = {
        {"u", "Undo"},   {"UNDO", "Undo"},  {"und", "Undo"}, {"x", "eXit"},      {"exit", "eXit"}, {"EXI", "eXit"},
        {"lt", "LType"}, {"ltyp", "LType"}, {"la", "LAyer"}, {"layer", "LAyer"}, {" r ", "Redo"},
    };
    for (const auto& [answer, word] : cases) {
        auto m = host::match_keyword(kw, answer);
        ASSERT_TRUE(m) << answer;
        EXPECT_EQ(m->local, word) << answer;
    }
    // Shorter than the short form, or not a start of the word: no match.
    for (const char* answer : {"l", "e", "xit", "undox", "", "q"}) {
        EXPECT_FALSE(host::match_keyword(kw, answer)) << answer;
    }
}

TEST(Keywords, GlobalNamesAfterTheUnderscore) {
    auto kw = host::parse_keyword_list("Rueckgaengig Wiederholen _Undo Redo");
    ASSERT_EQ(kw.size(), 2u);
    auto m = host::match_keyword(kw, "r");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->global, "Undo");
    m = host::match_keyword(kw, "_redo");  // a global name typed with its prefix
    ASSERT_TRUE(m);
    EXPECT_EQ(m->local, "Wiederholen");
}

}  // namespace
