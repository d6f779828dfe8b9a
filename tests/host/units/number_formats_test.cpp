// Number formats: every linear and angular mode, signs, precision 0 and 8,
// zero suppression, the host's input forms, and text -> value -> text.
#include "host/units/number_formats.h"
#include "ads_units.h"
#include "host/sysvars/sysvar_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Checks the host's number formatters and parsers through tables of cases, first directly and then
// through the ADS calls that fill a caller's buffer. The angle functions work in radians while the
// tables hold degrees, so this factor converts in both directions. Formatting and parsing are
// tested apart, then chained, so that a mistake shared by both still fails against fixed text.
// Only the last test touches the system variables; the others pass mode, precision and zero
// suppression explicitly.
constexpr double kDeg = std::numbers::pi / 180.0;

struct DistCase {
    double value;
    int mode;
    // Decimal places in modes 1 to 3, but a power of two for the denominator in modes 4 and 5: 2
    // rounds to quarters, 8 to 1/256. So 11.999 at 3 is 95.992 eighths, which rounds to 96, or 12
    // inches, and prints as 1'.
    int prec;
    // In the feet modes 0 drops zero feet and zero inches, 1 keeps both, 2 keeps zero feet and 3
    // keeps zero inches. Adding 4 drops the zero before the decimal point and 8 the trailing
    // zeros, so 12 turns -0.5000 into -.5.
    int dimzin;
    const char* text;
};

TEST(NumberFormats, Distances) {
    const DistCase cases[] = {
        {12.5, 1, 4, 0, "1.2500E+01"},
        {-0.00125, 1, 2, 0, "-1.25E-03"},
        {12.5, 1, 4, 8, "1.25E+01"},
        {1000.0, 1, 0, 0, "1E+03"},
        {12.5, 2, 4, 0, "12.5000"},
        {-12.6, 2, 0, 0, "-13"},
        {-0.00001, 2, 2, 0, "0.00"},  // no negative zero
        {0.5, 2, 4, 4, ".5000"},
        {-0.5, 2, 4, 12, "-.5"},
        {3.0, 2, 8, 8, "3"},
        {1.0 / 3.0, 2, 8, 0, "0.33333333"},
        {14.75, 3, 2, 0, "1'-2.75\""},
        {6.0, 3, 2, 0, "6.00\""},
        {12.0, 3, 2, 0, "1'"},
        {12.0, 3, 2, 1, "1'-0.00\""},
        {6.0, 3, 2, 1, "0'-6.00\""},
        {6.0, 3, 2, 2, "0'-6.00\""},
        {12.0, 3, 2, 3, "1'-0.00\""},
        {6.5, 3, 4, 8, "6.5\""},
        {-14.75, 3, 0, 0, "-1'-3\""},
        {14.75, 4, 2, 0, "1'-2 3/4\""},
        {14.75, 4, 0, 0, "1'-3\""},
        {12.75, 4, 2, 0, "1'-0 3/4\""},
        {0.75, 4, 2, 0, "3/4\""},
        {0.0, 4, 2, 0, "0\""},
        {11.999, 4, 3, 0, "1'"},  // the rounding carries into the feet
        {-30.5, 4, 8, 1, "-2'-6 1/2\""},
        {1.0 / 256.0, 4, 8, 0, "1/256\""},
        {14.75, 5, 2, 0, "14 3/4"},
        {0.75, 5, 2, 0, "3/4"},
        {-0.75, 5, 2, 0, "-3/4"},
        {14.0, 5, 8, 0, "14"},
        {0.01, 5, 2, 0, "0"},
    };
    for (const auto& c : cases) {
        auto text = host::format_distance(c.value, c.mode, c.prec, c.dimzin);
        // Stops the test on an empty result, because the next line dereferences it.
        ASSERT_TRUE(text) << c.text;
        EXPECT_EQ(*text, c.text) << "value " << c.value << " mode " << c.mode << " prec " << c.prec;
    }
    // Modes run from 1 to 5, so the neighbours on both sides must give no text.
    EXPECT_FALSE(host::format_distance(1.0, 0, 2, 0));
    EXPECT_FALSE(host::format_distance(1.0, 6, 2, 0));
    EXPECT_FALSE(host::format_distance(NAN, 2, 2, 0));
    EXPECT_FALSE(host::format_distance(1e300, 4, 8, 0));  // too large for a fraction count
}

struct AngCase {
    double degrees;
    int mode;
    int prec;
    const char* text;
};

TEST(NumberFormats, Angles) {
    // In modes 1 and 4 the precision picks the smallest part shown: 0 stops at degrees, 2 at
    // minutes, 4 at seconds, and 8 adds four decimals of a second. Angles wrap into one turn, so
    // -90 gives 270. Mode 4 measures from north or south: 134.5 is 44.5 past north towards west,
    // and 200 is 70 short of south, hence S70dW.
    const AngCase cases[] = {
        {45.5, 0, 4, "45.5000"},
        {-90.0, 0, 0, "270"},
        {359.9999, 0, 2, "0.00"},
        {45.504166666666667, 1, 4, "45d30'15\""},
        {45.504166666666667, 1, 2, "45d30'"},
        {45.504166666666667, 1, 0, "46d"},
        {45.5041680, 1, 8, "45d30'15.0048\""},
        {359.99999, 1, 4, "0d0'0\""},
        {45.0, 2, 4, "50.0000g"},
        {45.0, 3, 4, "0.7854r"},
        {0.0, 3, 8, "0.00000000r"},
        {44.5, 4, 4, "N45d30'0\"E"},
        {134.5, 4, 2, "N44d30'W"},
        {200.0, 4, 0, "S70dW"},
        {300.25, 4, 4, "S30d15'0\"E"},
        {0.0, 4, 4, "E"},
        {90.0, 4, 4, "N"},
        {180.0, 4, 0, "W"},
        {270.0, 4, 8, "S"},
        {89.9999999, 4, 2, "N"},  // rounds onto the cardinal direction
    };
    for (const auto& c : cases) {
        auto text = host::format_angle(c.degrees * kDeg, c.mode, c.prec, 0);
        ASSERT_TRUE(text) << c.text;
        EXPECT_EQ(*text, c.text) << c.degrees << " mode " << c.mode << " prec " << c.prec;
    }
    EXPECT_EQ(host::format_angle(45.0 * kDeg, 0, 4, 8), "45");
    EXPECT_EQ(host::format_angle(45.0 * kDeg, 3, 4, 4), ".7854r");
    EXPECT_FALSE(host::format_angle(1.0, 5, 2, 0));
}

TEST(NumberFormats, ParsesTheHostsDistanceForms) {
    // The dash after the feet mark separates and does not negate, while a leading minus covers the
    // whole length: -1'-6" is -(12 + 6) = -18. A number after the feet needs no inch mark, so 2'-3
    // is 27.
    const std::pair<const char*, double> ok[] = {
        {"1'-2 3/4\"", 14.75}, {"1'2-3/4\"", 14.75},  {"1'2.75\"", 14.75}, {"1'", 12.0},   {"-1'-6\"", -18.0},
        {"14\"", 14.0},        {"3/4", 0.75},         {"14 3/4", 14.75},   {" 2.5 ", 2.5}, {"1.25E+01", 12.5},
        {"+.5", 0.5},          {"1'-0 3/4\"", 12.75}, {"2'-3", 27.0},
    };
    for (const auto& [text, value] : ok) {
        auto v = host::parse_distance(text, 4);
        ASSERT_TRUE(v) << text;
        EXPECT_DOUBLE_EQ(*v, value) << text;
    }
    // Several of these, such as 0x10, inf and nan, are forms the C library's strtod would accept,
    // so the parser must be stricter than that.
    for (const char* bad : {"", "abc", "1/0", "1'-2\"x", "0x10", "inf", "nan", "1..2", "--1", "1 2", "'"}) {
        EXPECT_FALSE(host::parse_distance(bad, 2)) << bad;
    }
}

TEST(NumberFormats, ParsesTheHostsAngleForms) {
    // The int is the mode used when the text has no unit of its own. A suffix wins over it: 100g
    // in mode 0 is 90 degrees, as is a bare 100 in mode 2. Bearings turn back into angles from
    // east, so S10dW is 270 - 10 = 260.
    const std::tuple<const char*, int, double> ok[] = {
        {"45d30'15\"", 0, 45.504166666666667},
        {"45d", 0, 45.0},
        {"45d30'", 0, 45.5},
        {"N45d30'E", 0, 44.5},
        {"N45d30'W", 4, 135.5},
        {"S10dW", 0, 260.0},
        {"S10dE", 0, 280.0},
        {"E", 4, 0.0},
        {"n", 4, 90.0},
        {"100g", 0, 90.0},
        {"100", 2, 90.0},
        {"-90", 0, 270.0},
        {"45", 1, 45.0},
        {"45", 4, 45.0},
    };
    for (const auto& [text, mode, degrees] : ok) {
        auto v = host::parse_angle(text, mode);
        ASSERT_TRUE(v) << text;
        EXPECT_NEAR(*v / kDeg, degrees, 1e-9) << text;
    }
    auto r = host::parse_angle("1.5r", 0);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(*r, 1.5);
    EXPECT_DOUBLE_EQ(*host::parse_angle("1.5", 3), 1.5);
    for (const char* bad : {"", "x", "45dd", "N45", "E45", "45d30", "45q", "N45dN"}) {
        EXPECT_FALSE(host::parse_angle(bad, 0)) << bad;
    }
}

// Text -> value -> text gives back the text at the precision it was written in.
TEST(NumberFormats, RoundTripIsExactAtThePrecision) {
    // Each text is already in the form its mode and precision produce with zero suppression 0;
    // another spelling of the same value would parse but not compare equal.
    const std::tuple<const char*, int, int> distances[] = {
        {"1.2346E+02", 1, 4},
        {"-0.00012346", 2, 8},
        {"123", 2, 0},
        {"1'-2.75\"", 3, 2},
        {"-3'-0.12345678\"", 3, 8},
        {"1'-2 3/4\"", 4, 2},
        {"7'-11 255/256\"", 4, 8},
        {"5 1/8", 5, 3},
    };
    for (const auto& [text, mode, prec] : distances) {
        auto v = host::parse_distance(text, mode);
        ASSERT_TRUE(v) << text;
        EXPECT_EQ(host::format_distance(*v, mode, prec, 0), text);
    }
    const std::tuple<const char*, int, int> angles[] = {
        {"45.12345678", 0, 8}, {"45d30'15\"", 1, 4},   {"123d4'5.6789\"", 1, 8}, {"50.5000g", 2, 4},
        {"1.23456789r", 3, 8}, {"N45d30'15\"E", 4, 4}, {"S0d0'0.0001\"W", 4, 8},
    };
    for (const auto& [text, mode, prec] : angles) {
        auto v = host::parse_angle(text, mode);
        ASSERT_TRUE(v) << text;
        EXPECT_EQ(host::format_angle(*v, mode, prec, 0), text);
    }
}

// The ADS calls take unit -1 and precision -1 from the drawing's settings.
TEST(NumberFormats, AdsCallsUseTheCurrentUnits) {
    // The settings are shared by the whole process, so this clears what earlier tests may have
    // left.
    host::sysvars_reset();
    host::sysvar_put("LUNITS", host::VarValue::of_short(4));
    host::sysvar_put("LUPREC", host::VarValue::of_short(2));
    host::sysvar_put("AUNITS", host::VarValue::of_short(1));
    host::sysvar_put("AUPREC", host::VarValue::of_short(4));
    host::sysvar_put("DIMZIN", host::VarValue::of_short(0));
    char text[64];
    ASSERT_EQ(ads_rtos(14.75, -1, -1, text), RTNORM);
    EXPECT_STREQ(text, "1'-2 3/4\"");
    // Explicit arguments win over LUNITS and LUPREC, which still hold 4 and 2 here.
    ASSERT_EQ(ads_rtos(14.75, 2, 3, text), RTNORM);
    EXPECT_STREQ(text, "14.750");
    ASSERT_EQ(ads_angtos(45.5 * kDeg, -1, -1, text), RTNORM);
    EXPECT_STREQ(text, "45d30'0\"");
    ads_real v = 0;
    ASSERT_EQ(ads_distof("1'-2 3/4\"", -1, &v), RTNORM);
    EXPECT_DOUBLE_EQ(v, 14.75);
    EXPECT_EQ(ads_distof("nonsense", -1, &v), RTERROR);
    ASSERT_EQ(ads_angtof("45d30'", -1, &v), RTNORM);
    EXPECT_NEAR(v, 45.5 * kDeg, 1e-15);
    // The text would need 71 digits, a point and 8 decimals, 80 characters before the terminator,
    // against the 64 bytes here.
    EXPECT_EQ(ads_rtos(1e70, 2, 8, text), RTERROR);  // does not fit the caller's buffer
    EXPECT_EQ(ads_rtos(1.0, 9, 2, text), RTERROR);
    host::sysvars_reset();
}

}  // namespace
