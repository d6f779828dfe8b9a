// The text rules of the reference and proportional marks, one table of
// texts (before -> after) per rule.
#include "dimensions/readers/reference_marks.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

struct Case {
    const char* before;
    const char* after;  // nullptr: the rule leaves the text as it is
};

void check_wrap(int (*rule)(const std::string&, std::string&), const Case& c) {
    std::string out = "untouched";
    const int changed = rule(c.before, out);
    if (c.after == nullptr) {
        EXPECT_EQ(changed, 0) << c.before;
        EXPECT_EQ(out, "untouched") << c.before;
    } else {
        EXPECT_EQ(changed, 1) << c.before;
        EXPECT_EQ(out, c.after) << c.before;
    }
}

void check_unwrap(int (*rule)(std::string&), const Case& c) {
    std::string text = c.before;
    const int changed = rule(text);
    EXPECT_EQ(changed, c.after == nullptr ? 0 : 1) << c.before;
    EXPECT_EQ(text, c.after == nullptr ? c.before : c.after) << c.before;
}

TEST(ReferenceMarks, MakeReference) {
    const Case cases[] = {
        {"", "(<>)"},
        {"(<>)", nullptr},
        {"<<>>", "(<>)"},
        {"x<2 <> mm>", "x(2 <> mm)"},
        {"<>", "(<>)"},
        {"25", "(25)"},
        {"(25)", nullptr},
        {"{\\H2;<>}", "{(\\H2;<>)}"},
        {"{\\H2;<>} mm", "{(\\H2;<>} mm)"},
        {"<> TYP", "(<> TYP)"},
        // Parentheses that do not enclose the value are no reference mark.
        {"(2X) <>", "((2X) <>)"},
        {"<> (2X)", "(<> (2X))"},
        {"2X (<>)", nullptr},
        // The ">" of "<>" closes no proportional mark: the "<>" stays whole.
        {"R<3 <>", "(R<3 <>)"},
    };
    for (const Case& c : cases) check_wrap(wrap_reference_text, c);
}

TEST(ReferenceMarks, RemoveReference) {
    const Case cases[] = {
        {"(<>)", "<>"},
        {"{(\\H2;<>)}", "{\\H2;<>}"},
        {"((2X) <>)", "(2X) <>"},
        {"<>", nullptr},
        {"", nullptr},
        {")<>(", nullptr},
        {"(25)", "25"},
    };
    for (const Case& c : cases) check_unwrap(unwrap_reference_text, c);
}

TEST(ReferenceMarks, MakeProportional) {
    const Case cases[] = {
        {"", "<<>>"},           {"(<>)", "<<>>"},       {"<<>>", nullptr},
        {"<>", "<<>>"},         {"25", nullptr},        {"{\\H2;<>}", "{<\\H2;<>>}"},
        {"<> TYP", "<<> TYP>"}, {"R<3 <>", "<R<3 <>>"},
    };
    for (const Case& c : cases) check_wrap(wrap_proportional_text, c);
}

TEST(ReferenceMarks, RemoveProportional) {
    const Case cases[] = {
        {"<<>>", "<>"}, {"{<\\H2;<>>}", "{\\H2;<>}"}, {"<>", nullptr}, {"25", nullptr}, {"<<>", nullptr}, {"", nullptr},
    };
    for (const Case& c : cases) check_unwrap(unwrap_proportional_text, c);
}

// Each mark taken away again gives the text back.
TEST(ReferenceMarks, RoundTrips) {
    for (const char* text : {"<>", "{\\H2;<>}", "<> TYP", "(2X) <>"}) {
        std::string marked;
        ASSERT_EQ(wrap_reference_text(text, marked), 1) << text;
        EXPECT_EQ(unwrap_reference_text(marked), 1);
        EXPECT_EQ(marked, text);
        ASSERT_EQ(wrap_proportional_text(text, marked), 1) << text;
        EXPECT_EQ(unwrap_proportional_text(marked), 1);
        EXPECT_EQ(marked, text);
    }
}

}  // namespace
}  // namespace kv
