// Units and number helpers: initialisation through the unit services, the
// print-and-read-back rounding (with values far beyond any integer type),
// truncation, the scale-dependent decimals, and the string position helpers.
#include "foundation/units/units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dimensions/units/dimension_units.h"
#include "foundation/units/unit_services.h"

namespace kv {
namespace {

// Checks the unit conversions and the decimal helpers against values worked out by hand, with
// exact comparison throughout. The helpers draw on shared state: the precision in units_state()
// and a dimension scale factor reached through unit_services(). The fixture connects that service
// to the captured factor, so a test calls set_captured_dimlfac() and sets the precision before it
// asks for scaled decimals. Both states are reset before and after each test.
class Units : public ::testing::Test {
protected:
    void SetUp() override {
        reset_units();
        install_unit_services();
        // The captured scale factor, as the dimension variables answer it
        // while no dimension is handled.
        unit_services().current_dimlfac = current_dimlfac;
        reset_dimension_units();
    }
    void TearDown() override {
        reset_units();
        reset_dimension_units();
    }
};

TEST_F(Units, InitialValuesAndInit) {
    int32_t code = 0;
    get_units_code(&code);
    EXPECT_EQ(code, 112);
    EXPECT_EQ(units_state().decimal_precision, 6);
    // Wrong values are planted first, so the checks below pass only if init_units() really
    // overwrites them.
    units_state().units_code = 111;
    units_state().mm_per_inch = 10.0;

    init_units();
    const UnitsState& u = units_state();
    EXPECT_EQ(u.units_code, 112);  // unit system 2 is inches
    EXPECT_EQ(u.decimal_precision, 8);
    EXPECT_EQ(u.default_decimals, 8);
    double v = 0;
    get_mm_per_inch(&v);
    EXPECT_EQ(v, 25.4);
    get_mm_per_foot(&v);
    // Exact equality holds because the expected value is formed by the same double arithmetic, not
    // typed as a rounded decimal.
    EXPECT_EQ(v, 25.4 * 12.0);
    get_inches_per_mm(&v);
    EXPECT_EQ(v, 1.0 / 25.4);
    get_feet_per_mm(&v);
    EXPECT_EQ(v, 1.0 / (25.4 * 12.0));
    get_feet_per_inch(&v);
    EXPECT_EQ(v, 1.0 / 12.0);
    get_inches_per_foot(&v);
    EXPECT_EQ(v, 12.0);
    get_unit_fraction(&v);
    EXPECT_EQ(v, 0.125);
    int32_t p = 0;
    get_precision(&p);
    EXPECT_EQ(p, 8);
}

TEST_F(Units, SignificantDecimals) {
    struct Case {
        double v;
        int32_t max, expected;
    };
    // The count is what remains of the value printed with max decimals once trailing zeros are
    // gone. One third fills all 8, while 1e-12 prints as zero at 8 decimals and so needs none.
    const Case cases[] = {
        {2.5, 8, 1},         {3.0, 8, 0},  {0.125, 8, 3}, {1.0 / 3.0, 8, 8},
        {0.123456789, 4, 4}, {-0.5, 8, 1}, {1e300, 8, 0}, {1e-12, 8, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(significant_decimals(c.v, c.max), c.expected) << c.v << " max " << c.max;
}

TEST_F(Units, DecimalsForScale) {
    units_state().decimal_precision = 8;
    struct Case {
        double dimlfac;
        int32_t expected;
    };
    // The expected count is the 3 asked for plus the decimals of 1/dimlfac, limited by the
    // precision of 8. For 4.0 that is 0.25, two more, giving 5. For 0.5 it is 2, none more. For
    // 3.0 it is 0.333..., which takes all 8 and gives 11.
    const Case cases[] = {{2.0, 4}, {4.0, 5}, {0.5, 3}, {1.0, 3}, {3.0, 11}};
    for (const Case& c : cases) {
        set_captured_dimlfac(c.dimlfac);
        EXPECT_EQ(decimals_for_scale(3), c.expected) << c.dimlfac;
    }
}

TEST_F(Units, RoundAndTruncate) {
    EXPECT_EQ(round_to_decimals(2, 3.14159, 0), 3.14);
    EXPECT_EQ(round_to_decimals(0, 2.5, 0), 2.0);      // as formatted output rounds
    EXPECT_EQ(round_to_decimals(2, -1.005, 0), -1.0);  // -1.00499999... in binary
    // Zero and minus zero compare equal, so this line fixes the value but not its sign.
    EXPECT_EQ(round_to_decimals(3, -0.0004, 0), -0.0);
    set_captured_dimlfac(2.0);
    units_state().decimal_precision = 8;
    // With the last argument 1 the scale counts: 1/2.0 is 0.5, which adds one decimal to the 2
    // asked for. With 0 the same factor is ignored.
    EXPECT_EQ(round_to_decimals(2, 3.14159, 1), 3.142);
    EXPECT_EQ(round_to_decimals(2, 3.14159, 0), 3.14);

    // Truncation goes towards zero, so -0.759 gives -0.75 where rounding would give -0.76.
    EXPECT_EQ(truncate_to_decimals(2, -0.759), -0.75);
    EXPECT_EQ(truncate_to_decimals(0, 12.9), 12.0);
    // The digits must be cut without rounding first, or this would become 2.5.
    EXPECT_EQ(truncate_to_decimals(2, 2.4999999), 2.49);
    EXPECT_EQ(truncate_to_decimals(3, 7.0), 7.0);
}

TEST_F(Units, HugeAndSpecialValuesAreSafe) {
    // Values whose integer part fits no integer type print in full.
    EXPECT_EQ(round_to_decimals(8, 1e300, 0), 1e300);
    EXPECT_EQ(round_to_decimals(8, -1e300, 0), -1e300);
    // The largest double has 309 digits before the point, so a print buffer sized for ordinary
    // numbers would not hold it.
    EXPECT_EQ(round_to_decimals(2, std::numeric_limits<double>::max(), 0), std::numeric_limits<double>::max());
    EXPECT_EQ(truncate_to_decimals(4, 1e300), 1e300);
    EXPECT_EQ(round_to_decimals(2000, 0.1, 0), 0.1);           // more decimals than any double has
    EXPECT_EQ(round_to_decimals(-1, 0.1234567, 0), 0.123457);  // no precision: six
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(round_to_decimals(2, inf, 0), inf);
    EXPECT_EQ(truncate_to_decimals(2, -inf), -inf);
    // NaN is not equal to itself, so it needs isnan() where the infinities can be compared
    // directly.
    EXPECT_TRUE(std::isnan(round_to_decimals(2, std::nan(""), 0)));
    // 1/1e300 is zero at 8 decimals, so this extreme scale adds none and 1.5 comes back unchanged.
    set_captured_dimlfac(1e300);
    units_state().decimal_precision = 8;
    EXPECT_EQ(round_to_decimals(2, 1.5, 1), 1.5);
}

// Positions count from 0, and -1 stands for not found as well as for a null argument. An empty
// search text is found at 0 from the front and at the length, 3, from the back, but not inside an
// empty text.
TEST_F(Units, StringPositions) {
    EXPECT_EQ(find_substring("DIMSTYLE", "STY"), 3);
    EXPECT_EQ(find_substring("", ""), -1);
    EXPECT_EQ(find_substring("ABC", ""), 0);
    EXPECT_EQ(find_substring("ABC", "CD"), -1);
    EXPECT_EQ(find_substring(nullptr, "A"), -1);
    EXPECT_EQ(find_substring("A", nullptr), -1);

    EXPECT_EQ(find_last_substring("a.b.c", "."), 3);
    EXPECT_EQ(find_last_substring("ab", "abc"), -1);
    EXPECT_EQ(find_last_substring("abc", ""), 3);
    EXPECT_EQ(find_last_substring("abcabc", "abc"), 3);
    EXPECT_EQ(find_last_substring("abc", "abc"), 0);
    EXPECT_EQ(find_last_substring(nullptr, ""), -1);

    EXPECT_EQ(find_char("12.50", '.'), 2);
    EXPECT_EQ(find_char("12.50", 'x'), -1);
    // Unlike strchr(), the search does not count the terminating zero as a character of the text.
    EXPECT_EQ(find_char("12.50", '\0'), -1);
    EXPECT_EQ(find_char(nullptr, '.'), -1);
}

}  // namespace
}  // namespace kv
