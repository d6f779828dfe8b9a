// A tag's value: a view into kept text or text of its own, short or long.
// Copies own their text, moves keep a view, and replacing a value (with a
// part of itself, too) never reads freed or moved text.
#include "host/dxf/tag_value.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

using host::dxf::TagValue;

namespace {

enum class Held { Short, Long, View };

struct Case {
    Held held;
    std::string text;
};

// The value of a case and the kept text a view looks at (held by the
// caller so that it outlives the value).
TagValue make(const Case& c, const std::unique_ptr<std::string>& kept) {
    if (c.held == Held::View) return TagValue::viewing(*kept);
    return TagValue{c.text};
}

const Case kCases[] = {
    {Held::Short, ""},
    {Held::Short, "LINE"},
    {Held::Short, "twenty-two characters!"},
    {Held::Long, "twenty-three characters"},
    {Held::Long, "exactly twenty-four char"},
    {Held::Long, "exactly twenty-five chars"},
    {Held::Long, "a text value much longer than any short string room"},
    {Held::View, "AcDbEntity"},
    {Held::View, "a view into the kept text of the drawing, long"},
};

}  // namespace

TEST(TagValue, CopiesOwnTheirTextAndMovesKeepWhatTheyHeld) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        auto kept = std::make_unique<std::string>(c.text);
        TagValue v = make(c, kept);
        EXPECT_EQ(v.is_view(), c.held == Held::View);
        EXPECT_EQ(v, c.text);
        EXPECT_EQ(v.size(), c.text.size());

        TagValue copy{v};
        TagValue assigned;
        assigned = v;
        TagValue moved{std::move(v)};
        EXPECT_EQ(moved.is_view(), c.held == Held::View);
        if (moved.is_view()) {
            EXPECT_EQ(moved.data(), kept->data()) << "a move keeps the view";
        }
        EXPECT_TRUE(v.empty());  // NOLINT(bugprone-use-after-move): a moved-from value is empty

        // The kept text goes (a drawing closed): the copies still hold the
        // value, the moved view is dropped with it.
        kept->assign(c.text.size(), '#');
        kept.reset();
        EXPECT_FALSE(copy.is_view());
        EXPECT_FALSE(assigned.is_view());
        EXPECT_EQ(copy, c.text);
        EXPECT_EQ(assigned, c.text);
        EXPECT_EQ(std::string{copy}, c.text);
    }
}

TEST(TagValue, AValueReplacedByAPartOfItselfKeepsThatPart) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        auto kept = std::make_unique<std::string>(c.text);
        TagValue v = make(c, kept);
        const std::string tail = c.text.substr(c.text.size() / 2);
        v = v.view().substr(c.text.size() / 2);
        EXPECT_EQ(v, tail);
        EXPECT_FALSE(v.is_view()) << "a changed value owns its text";
        v = v;  // NOLINT(misc-redundant-expression): assigning a value to itself keeps it
        EXPECT_EQ(v, tail);
        TagValue other = make(c, kept);
        other = std::move(v);
        EXPECT_EQ(other, tail);
        kept.reset();
        EXPECT_EQ(other, tail);
    }
}

// The call sites use a value as they used a string: comparisons with every
// kind of text, joining, finding, and taking it as a string or a view.
TEST(TagValue, ReadsAsTheStringItHolds) {
    const std::string kept = "  0\nSECTION\n";
    const TagValue v = TagValue::viewing(std::string_view{kept}.substr(4, 7));
    EXPECT_EQ(v, "SECTION");
    EXPECT_EQ(v, std::string{"SECTION"});
    EXPECT_EQ(v, std::string_view{"SECTION"});
    EXPECT_EQ(v, TagValue{"SECTION"});
    EXPECT_NE(v, "SECTION\n") << "the view ends where the value ends";
    EXPECT_LT(v, TagValue{"T"});
    EXPECT_EQ(v + "/2", "SECTION/2");
    EXPECT_EQ("0 " + v, "0 SECTION");
    EXPECT_EQ(std::string{"a "} + v + '!', "a SECTION!");
    EXPECT_EQ(v.substr(0, 3), "SEC");
    EXPECT_EQ(v.find('T'), 3u);
    EXPECT_EQ(v.find_first_of("\r\n"), TagValue::npos);
    EXPECT_EQ(v.front(), 'S');
    EXPECT_EQ(v.back(), 'N');
    std::string s = "x";
    s += v;
    EXPECT_EQ(s, "xSECTION");
    s = v;
    EXPECT_EQ(s, "SECTION");
}
