// Measuring a tolerance frame from its text: symbol widths, cell gaps, the
// estimate of a toleranced value beside a material symbol, only the first
// row and the first line, and texts cut short.
#include "annotations/notes/tolerance_frames.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kv {
namespace {

constexpr double kTol = 1e-9;

struct Case {
    const char* what;
    std::string_view text;
    double width;
    double height;
    std::int32_t gaps;
};

TEST(ToleranceText, MeasuresTheFirstRow) {
    const Case cases[] = {
        {"position, a value with maximum material", "{\\Fgdt;j}%%v0.1{\\Fgdt;m}%%x", 1.5 + 1.5 + 3 * 0.932 + 0.3333333,
         1.5, 4},
        {"a lone characteristic symbol", "{\\Fgdt;c}%%x", 2.0717, 1.0, 2},
        {"composite frame: the second row is not measured", "{\\Fgdt;j}%%v{\\Fgdt;j}%%v0.2%%x", 1.5, 1.5, 2},
        {"two lines: the walk stops at the line feed", "{\\Fgdt;f}%%v\n{\\Fgdt;t}%%x", 1.45, 1.5, 2},
        {"projected zone sized once", "{\\Fgdt;p}%%x", 1.5, 1.5, 2},
        {"an unknown letter has no size", "{\\Fgdt;z}%%x", 0.0, 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToleranceTextSize size = measure_tolerance_text(c.text, "");
        EXPECT_NEAR(size.width, c.width, kTol);
        EXPECT_NEAR(size.height, c.height, kTol);
        EXPECT_EQ(size.gaps, c.gaps);
    }
}

// A text cut short by a stray percent sign or a symbol group without its
// letter ends the walk there: nothing past the end of the text is read,
// whatever the memory behind it holds.
TEST(ToleranceText, StopsAtTheEndOfATextCutShort) {
    const std::string buffer = "{\\Fgdt;j}%%v{\\Fgdt;m}%%x";
    const Case cases[] = {
        {"a stray percent sign at the end", std::string_view(buffer).substr(0, 10), 1.5, 1.5, 2},
        {"a symbol group without its letter", std::string_view(buffer).substr(0, 7), 0.0, 0.0, 0},
        {"a second symbol group cut short", std::string_view(buffer).substr(0, 19), 1.5, 1.5, 2},
        {"an empty text", std::string_view{}, 0.0, 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToleranceTextSize size = measure_tolerance_text(c.text, "");
        EXPECT_NEAR(size.width, c.width, kTol);
        EXPECT_NEAR(size.height, c.height, kTol);
        EXPECT_EQ(size.gaps, c.gaps);
    }
}

}  // namespace
}  // namespace kv
