// Drill points: the taper case that says which value of a cone no dimension
// fixes, and the passes that do nothing without their option or lines.
#include "constraints/drill_points/drill_points.h"

#include <gtest/gtest.h>

#include "foundation/runtime/options_timing.h"
#include "model/refs/object_ref.h"

namespace kv {
namespace {

struct TaperCase {
    const char* what;
    std::int32_t mode, depth, inner, diameter, base, level;
    std::int32_t expected;
};

TEST(DrillPoints, TheTaperCaseFollowsWhichValuesAreDrawn) {
    const TaperCase cases[] = {
        {"no depth and a level plane without entity: loose", 20, 0, 0, 5, 3, 0, 40},
        {"no depth but both level planes drawn: not loose", 20, 0, 0, 5, 3, 4, 30},
        {"mode 20, diameter drawn, no inner diameter", 20, 1, 0, 5, 0, 0, 30},
        {"mode 20, diameter drawn before the inner one", 20, 1, 7, 5, 0, 0, 30},
        {"mode 20, diameter drawn after the inner one", 20, 1, 7, 9, 0, 0, 20},
        {"mode 20, no diameter drawn", 20, 1, 0, 0, 0, 0, 20},
        {"mode 30, inner diameter and no diameter", 30, 1, 7, 0, 0, 0, 20},
        {"mode 30, inner diameter before the diameter", 30, 1, 7, 9, 0, 0, 20},
        {"mode 30, diameter before the inner one", 30, 1, 7, 5, 0, 0, 30},
        {"mode 30, no inner diameter", 30, 1, 0, 5, 0, 0, 30},
        {"mode 30 loose", 30, 0, 7, 5, 0, 4, 40},
        {"another mode", 10, 1, 7, 5, 3, 4, 40},
    };
    for (const TaperCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(choose_taper_case(c.mode, c.depth, c.inner, c.diameter, c.base, c.level), c.expected);
    }
}

// With the option off, or with one ordinary line, a pass looks at nothing.
TEST(DrillPoints, APassNeedsItsOptionAndTwoLines) {
    ObjectRef lines[3] = {ObjectRef{}, ObjectRef{0, 7}, ObjectRef{0, 8}};
    const ObjectRef centre[2] = {ObjectRef{}, ObjectRef{0, 9}};
    const int tips = option_enabled(-33);
    set_option(33, 0);
    EXPECT_EQ(find_cone_tips(2, lines, 1, centre), 0);
    set_option(33, 1);
    EXPECT_EQ(find_cone_tips(1, lines, 1, centre), 0);
    set_option(33, tips);
    EXPECT_EQ(lines[1].serial, 7);
    EXPECT_EQ(lines[2].serial, 8);
}

}  // namespace
}  // namespace kv
