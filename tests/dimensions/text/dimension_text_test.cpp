// The plain text of a dimension read into its variables, record and value
// item: the units format told by the marks of its lines, the lines put in
// left-to-right order with DIMPOST rebuilt around "<>" from the prefix and
// suffix lines, and the value lines parsed for the value, limits, plus-minus
// tolerance, deviations, alternate units and decimals. The layout is handed
// in by hand, as the line layout would make it.
#include "dimensions/text/dimension_text.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "dimensions/styles/dimension_defaults.h"
#include "tests/support/dimensions/text_record_fixture.h"

namespace kv::test {
namespace {

using Lines = std::vector<std::string>;

// A line of the text as laid out: its words and its offset across the text
// from the first line read.
struct Line {
    std::string text;
    double across = 0.0;
};

// The records of the lines given left to right, read in that order.
std::vector<LineRecord> layout_of(const std::vector<Line>& lines) {
    std::vector<LineRecord> layout;
    for (std::size_t i = 0; i < lines.size(); ++i)
        layout.push_back(LineRecord{static_cast<std::int32_t>(i), 0.18, 0.5 * static_cast<double>(i), lines[i].across});
    return layout;
}

Lines texts_of(const std::vector<Line>& lines) {
    Lines texts;
    for (const Line& line : lines) texts.push_back(line.text);
    return texts;
}

constexpr std::int32_t kLinear = 0;
constexpr std::int32_t kAngular = 2;
// What a record holds before its text is read: DIMDEC and DIMPOST as
// loaded, so that a text left alone shows.
constexpr std::int32_t kLoadedDecimals = 7;
const char* const kLoadedPost = "loaded<>";

class PlainDimensionText : public DimensionRecordTest {
protected:
    // A dimension of the type measuring `measured`, with a value item of
    // that value, and DIMDEC and DIMPOST as loaded.
    static std::int32_t measured_dimension(std::int32_t type, double measured) {
        const std::int32_t index = add_dimension(type);
        entity_record(index)->size = measured;
        give_value_item(index, measured, type == kAngular ? ValueKind::ANGULAR : ValueKind::LINEAR);
        vars(index).DIMDEC = kLoadedDecimals;
        vars(index).DIMPOST = kLoadedPost;
        return index;
    }
    // The text read as classify_dimension_text reads a plain text, the
    // layout given.
    static void read_text(std::int32_t index, const std::vector<Line>& lines) {
        Lines texts = texts_of(lines);
        select_units_inference(index, texts);
        rebuild_from_layout(rebuilds_decimal_text(index), index, texts, layout_of(lines));
    }
};

TEST_F(PlainDimensionText, LinearUnitsAreToldByTheMarksOfTheLines) {
    struct Case {
        Lines lines;
        std::int32_t units;
    };
    const Case cases[] = {
        {{"25.40"}, 2},
        {{"25.40", "3/4"}, 5},  // fractional ranks above decimal
        {{"14 3/4"}, 5},
        {{"1'-2 3/4\""}, 4},  // feet, slash and inches: architectural
        {{"1'-2.75\""}, 3},   // feet and a point: engineering
        {{"14.75\""}, 3},     // inches without feet
        {{"14 3/4\""}, 4},
        {{"4'-0 1#4\""}, 4},  // a stacked fraction of a plain text line
        {{"1#4"}, 5},
        {{"1'-2\"", "1'-2 3/4\""}, 4},
        {{"1'-2.75\"", "1'-2 3/4\""}, 3},      // engineering ranks above architectural
        {{"1.5E+01", "1'-2.75\"", "3/4"}, 1},  // scientific above everything
        {{"5'"}, default_linear_units()},      // a foot mark alone tells nothing
        {{"DIA", "25"}, default_linear_units()},
        {{}, default_linear_units()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(infer_linear_units_format(c.lines), c.units) << ::testing::PrintToString(c.lines);
}

TEST_F(PlainDimensionText, AngularUnitsAreToldByTheMarksOfTheLines) {
    struct Case {
        Lines lines;
        std::int32_t units;
    };
    const Case cases[] = {
        {{"45.5%%d"}, 0},
        {{"45%%d30'"}, 1},
        {{"45%%d30'", "45.5%%d"}, 0},  // decimal degrees rank first
        {{"N45d30'E"}, 4},             // a minute mark without a degree mark: surveyor's
        {{"0.7854r"}, 3},
        {{"50.0000g"}, 2},
        {{"0.7854r", "50g"}, 3},
        {{"45%%d"}, default_angular_units()},  // neither point nor minutes: counts for nothing
        {{"45"}, default_angular_units()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(infer_angular_units_format(c.lines), c.units) << ::testing::PrintToString(c.lines);
}

TEST_F(PlainDimensionText, TheInferredFormatIsStoredByTheDimensionKind) {
    const std::int32_t linear = add_dimension(kLinear);
    const std::int32_t angular = add_dimension(133);
    select_units_inference(linear, {"14 3/4"});
    select_units_inference(angular, {"0.7854r"});
    EXPECT_EQ(vars(linear).units_format, 5);
    EXPECT_EQ(vars(angular).units_format, 3);
    EXPECT_FALSE(rebuilds_decimal_text(linear));
    select_units_inference(linear, {"25.40"});
    select_units_inference(angular, {"45.5%%d"});
    EXPECT_TRUE(rebuilds_decimal_text(linear));
    EXPECT_TRUE(rebuilds_decimal_text(angular));
    select_units_inference(99, {"25.40"});  // a bad index: nothing
    EXPECT_FALSE(rebuilds_decimal_text(99));
}

TEST_F(PlainDimensionText, NumbersAndTheirSuffixesAreSplit) {
    struct Case {
        std::string text;
        int cut;
        std::string number;
        std::string suffix;
    };
    const Case cases[] = {
        {"25.40", 0, "25.40", ""}, {"25.40 TYP", 1, "25.40", " TYP"}, {"-0.05mm", 1, "-0.05", "mm"},
        {"+.5", 0, "+.5", ""},     {"1.2.3", 1, "1.2", ".3"},         {"TYP", 1, "", "TYP"},
        {"", 0, "", ""},           {"25%%d", 1, "25", "%%d"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        std::string suffix;
        EXPECT_EQ(split_number_suffix(text, suffix), c.cut) << c.text;
        EXPECT_EQ(text, c.number) << c.text;
        EXPECT_EQ(suffix, c.suffix) << c.text;
    }
}

TEST_F(PlainDimensionText, AlternateUnitsAreTakenOutOfTheLine) {
    struct Case {
        std::string line;
        int found;
        std::string rest;
        std::int32_t flag;
        double value;
        std::string suffix;
        std::int32_t decimals;
    };
    const Case cases[] = {
        {"25.40 [1.000]", 0, "25.40", 1, 1.0, "", 3},
        {"25.40 [1.000 in]", 1, "25.40", 1, 1.0, " in", 3},
        {"25 [1]mm", 0, "25mm", 1, 1.0, "", 0},
        {"25.40 [1.000] [2.0]", 0, "25.40", 1, 1.0, "", 3},  // a second part goes too
        {"25.40 [1.000", 0, "25.40 [1.000", 0, 0.0, "", 0},  // not closed: no part
        {"25.40[1.000]", 0, "25.40[1.000]", 0, 0.0, "", 0},  // no blank before it
    };
    for (const Case& c : cases) {
        std::string line = c.line;
        AlternateUnits alternate;
        EXPECT_EQ(split_alternate_units(line, alternate), c.found) << c.line;
        EXPECT_EQ(line, c.rest) << c.line;
        EXPECT_EQ(alternate.flag, c.flag) << c.line;
        EXPECT_EQ(alternate.value, c.value) << c.line;
        EXPECT_EQ(alternate.suffix, c.suffix) << c.line;
        EXPECT_EQ(alternate.decimals, c.decimals) << c.line;
    }
    // Once read, a line's alternate part is only removed.
    std::string line = "24.90 [0.980]";
    AlternateUnits read{1, 1.0, "in", 3};
    EXPECT_EQ(split_alternate_units(line, read), 0);
    EXPECT_EQ(line, "24.90");
    EXPECT_EQ(read.value, 1.0);
    EXPECT_EQ(read.suffix, "in");
}

TEST_F(PlainDimensionText, ALineIsTheValueWhenSomeRunOfItsDigitsReadsAsTheSize) {
    struct Case {
        double size;
        std::string line;
        int differs;
    };
    const Case cases[] = {
        {25.4, "25.40", 0},
        {25.4, "25.45", 0},
        {25.4, "25.60", 1},
        {-25.4, "25.40", 0},
        {25.4, "DIA", 1},
        {25.4, "2X", 1},
        {25.4, "25.40 TYP", 0},  // read at the blank
        {2.0, "2X", 0},
        {25.4, "2 5.4", 0},          // the digits gather across the blank
        {0.05, "TYP", 1},            // no digits: never the value
        {25.0, "\\U+220525.00", 0},  // the diameter mark's code is no number
        {25.0, "%%c25.00", 0},
        {2205.0, "\\U+2205", 1},
        {12.5, "R12.5", 0},  // a mark in front does not hide the number
    };
    for (const Case& c : cases) {
        const std::int32_t index = add_dimension();
        entity_record(index)->size = c.size;
        EXPECT_EQ(text_line_differs_from_value(index, c.line), c.differs) << c.size << " " << c.line;
    }
    EXPECT_EQ(text_line_differs_from_value(99, "25.40"), 1);
}

// The table of texts: each read as a whole, checked field by field.
TEST_F(PlainDimensionText, TextsGiveValueTolerancePostfixesAndAlternateUnits) {
    struct Case {
        const char* what;
        std::int32_t type;
        double measured;
        std::vector<Line> lines;  // left to right
        std::int32_t units;
        double value;  // the item's and the record's size
        double upper;
        double lower;
        std::int32_t mode;
        std::int32_t decimals;
        std::optional<std::string> post;
        std::optional<std::string> alternate_post;
        std::int32_t alternate;
        std::int32_t alternate_decimals;
        double alternate_factor;
    };
    const std::nullopt_t none = std::nullopt;
    const char* const loaded = kLoadedPost;
    const std::int32_t kept = kLoadedDecimals;
    // clang-format off
    const Case cases[] = {
        // what, type, measured, lines left to right {text, across}, units,
        // value, upper, lower, mode, decimals, DIMPOST, DIMAPOST, DIMALT, DIMALTD, DIMALTF
        {"value", kLinear, 25.4, {{"25.40"}}, 2,
         25.4, 0, 0, TOL_NONE, 2, none, none, 0, 0, 0},
        {"value with a suffix", kLinear, 25.4, {{"25.40 TYP"}}, 2,
         25.4, 0, 0, TOL_NONE, 2, " TYP", none, 0, 0, 0},
        {"limits", kLinear, 25.0, {{"25.10", 0.09}, {"24.90", -0.09}}, 2,
         25.0, 0.1, -0.1, TOL_LIMITS, 2, none, none, 0, 0, 0},
        {"limits, lower first", kLinear, 25.0, {{"24.90", 0}, {"25.10", 0.18}}, 2,
         25.0, 0.1, -0.1, TOL_LIMITS, 2, none, none, 0, 0, 0},
        {"plus-minus", kLinear, 25.0, {{"25.00%%p0.05"}}, 2,
         25.0, 0.05, -0.05, TOL_SYMMETRIC, 2, none, none, 0, 0, 0},
        {"plus-minus with a suffix", kLinear, 25.0, {{"25.00%%p0.05 TYP"}}, 2,
         25.0, 0.05, -0.05, TOL_SYMMETRIC, 2, " TYP", none, 0, 0, 0},
        {"deviations", kLinear, 25.0, {{"25.00"}, {"+0.10", 0.09}, {"-0.05", -0.09}}, 2,
         25.0, 0.1, -0.05, TOL_DEVIATIONS, 2, none, none, 0, 0, 0},
        {"prefix line", kLinear, 25.0, {{"DIA"}, {"25.00"}}, 2,
         25.0, 0, 0, TOL_NONE, 2, "DIA<>", none, 0, 0, 0},
        {"suffix line", kLinear, 25.0, {{"25.00"}, {"TYP"}}, 2,
         25.0, 0, 0, TOL_NONE, 2, "<>TYP", none, 0, 0, 0},
        {"prefix and suffix lines", kLinear, 25.0, {{"2X"}, {"25.00"}, {"TYP"}}, 2,
         25.0, 0, 0, TOL_NONE, 2, "2X<>TYP", none, 0, 0, 0},
        {"prefix and limits", kLinear, 25.0, {{"DIA"}, {"25.10", 0.09}, {"24.90", -0.09}}, 2,
         25.0, 0.1, -0.1, TOL_LIMITS, 2, "DIA<>", none, 0, 0, 0},
        {"limits and a suffix line", kLinear, 25.0, {{"25.10", 0.09}, {"24.90", -0.09}, {"MAX", 0}}, 2,
         25.0, 0.1, -0.1, TOL_LIMITS, 2, "<>MAX", none, 0, 0, 0},
        {"lines in steps", kLinear, 25.0, {{"25.00"}, {"A", 0.1}, {"B", 0.2}}, 2,
         25.0, 0, 0, TOL_NONE, kept, none, none, 0, 0, 0},
        {"prefix and deviations", kLinear, 25.0, {{"DIA"}, {"25.00"}, {"+0.10", 0.09}, {"-0.05", -0.09}}, 2,
         25.0, 0.1, -0.05, TOL_DEVIATIONS, 2, "DIA<>", none, 0, 0, 0},
        {"deviations and a suffix line", kLinear, 25.0, {{"25.00"}, {"+0.10", 0.09}, {"-0.05", -0.09}, {"TYP"}}, 2,
         25.0, 0.1, -0.05, TOL_DEVIATIONS, 2, "<>TYP", none, 0, 0, 0},
        {"prefix, limits, suffix", kLinear, 25.0, {{"DIA", 0}, {"25.10", 0.09}, {"24.90", -0.09}, {"MAX"}}, 2,
         25.0, 0.1, -0.1, TOL_LIMITS, 2, "DIA<>MAX", none, 0, 0, 0},
        {"five lines", kLinear, 25.0, {{"2X"}, {"25.00"}, {"+0.10", 0.09}, {"-0.05", -0.09}, {"TYP"}}, 2,
         25.0, 0.1, -0.05, TOL_DEVIATIONS, 2, "2X<>TYP", none, 0, 0, 0},
        {"alternate units", kLinear, 25.4, {{"25.40 [1.000]"}}, 2,
         25.4, 0, 0, TOL_NONE, 2, none, none, 1, 3, 1.0 / 25.4},
        {"alternate units and suffix", kLinear, 25.4, {{"25.40 [1.00in]"}}, 2,
         25.4, 0, 0, TOL_NONE, 2, none, "in", 1, 2, 1.0 / 25.4},
        {"alternate limits", kLinear, 25.4, {{"25.50 [1.004]", 0.09}, {"25.30 [0.996]", -0.09}}, 2,
         25.4, 0.1, -0.1, TOL_LIMITS, 2, none, none, 1, 3, 1.0 / 25.4},
        {"alternate deviations", kLinear, 25.4, {{"25.40 [1.000]"}, {"+0.10 [+0.004]", 0.09}, {"-0.05 [-0.002]", -0.09}}, 2,
         25.4, 0.1, -0.05, TOL_DEVIATIONS, 2, none, none, 1, 3, 1.0 / 25.4},
        {"%%c diameter", kLinear, 25.0, {{"%%c25.00"}}, 2,
         25.0, 0, 0, TOL_NONE, 2, none, none, 0, 0, 0},
        {"\\U+2205 diameter", kLinear, 25.0, {{"\\U+220525.00"}}, 2,
         25.0, 0, 0, TOL_NONE, 2, none, none, 0, 0, 0},
        {"\\U+2205 diameter and a suffix line", kLinear, 25.0, {{"\\U+220525.00"}, {"TYP"}}, 2,
         25.0, 0, 0, TOL_NONE, 2, "<>TYP", none, 0, 0, 0},
        {"%%C diameter", kLinear, 25.0, {{"%%C25.00"}}, 2,
         25.0, 0, 0, TOL_NONE, 2, none, none, 0, 0, 0},
        {"diameter by its character number", kLinear, 2.0, {{"%%1292.0000"}}, 2,
         2.0, 0, 0, TOL_NONE, 4, none, none, 0, 0, 0},
        {"D diameter", kLinear, 25.0, {{"D25.00"}}, 2,
         25.0, 0, 0, TOL_NONE, 2, none, none, 0, 0, 0},
        {"radius", kLinear, 12.5, {{"R12.50"}}, 2,
         12.5, 0, 0, TOL_NONE, 2, none, none, 0, 0, 0},
        {"decimal degrees", kAngular, 45.5, {{"45.5%%d"}}, 0,
         45.5, 0, 0, TOL_NONE, 1, none, none, 0, 0, 0},
        {"angular limits", kAngular, 45.0, {{"45.5%%d", 0.09}, {"44.5%%d", -0.09}}, 0,
         45.0, 0.5, -0.5, TOL_LIMITS, 1, none, none, 0, 0, 0},
        {"degrees and minutes", kAngular, 45.5, {{"45%%d30'"}}, 1,
         45.5, 0, 0, TOL_NONE, kept, loaded, none, 0, 0, 0},
        {"architectural", kLinear, 14.75, {{"1'-2 3/4\""}}, 4,
         14.75, 0, 0, TOL_NONE, kept, loaded, none, 0, 0, 0},
        {"engineering", kLinear, 14.75, {{"1'-2.75\""}}, 3,
         14.75, 0, 0, TOL_NONE, kept, loaded, none, 0, 0, 0},
        {"fractional", kLinear, 14.75, {{"14 3/4"}}, 5,
         14.75, 0, 0, TOL_NONE, kept, loaded, none, 0, 0, 0},
        {"scientific", kLinear, 15.0, {{"1.5E+01"}}, 1,
         15.0, 0, 0, TOL_NONE, kept, loaded, none, 0, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        const std::int32_t index = measured_dimension(c.type, c.measured);
        read_text(index, c.lines);
        const DimensionVariables& v = vars(index);
        const ValueRecord item = value_of(entity_record(index)->object);
        EXPECT_EQ(v.units_format, c.units);
        EXPECT_NEAR(item.value, c.value, 1e-12);
        EXPECT_NEAR(entity_record(index)->size, c.value, 1e-12);
        EXPECT_NEAR(item.upper_deviation, c.upper, 1e-12);
        EXPECT_NEAR(item.lower_deviation, c.lower, 1e-12);
        EXPECT_EQ(item.tolerance_mode, c.mode);
        EXPECT_EQ(entity_record(index)->dimension().tolerance_mode, c.mode);
        const bool toleranced = c.mode != TOL_NONE;
        EXPECT_NEAR(v.DIMTP, toleranced ? std::fabs(c.upper) : 0.0, 1e-12);
        EXPECT_NEAR(v.DIMTM, toleranced ? std::fabs(c.lower) : 0.0, 1e-12);
        EXPECT_EQ(v.DIMTOL, c.mode == TOL_DEVIATIONS || c.mode == TOL_SYMMETRIC ? 1 : 0);
        EXPECT_EQ(v.DIMLIM, c.mode == TOL_LIMITS ? 1 : 0);
        EXPECT_EQ(v.DIMDEC, c.decimals);
        if (c.decimals != kLoadedDecimals) {
            EXPECT_EQ(item.decimals, c.decimals);
        }
        EXPECT_EQ(v.DIMPOST, c.post);
        EXPECT_EQ(v.DIMAPOST, c.alternate_post);
        EXPECT_EQ(v.DIMALT, c.alternate);
        if (c.alternate == 1) {
            EXPECT_EQ(v.DIMALTD, c.alternate_decimals);
            EXPECT_NEAR(v.DIMALTF, c.alternate_factor, 1e-12);
        }
    }
}

TEST_F(PlainDimensionText, LinesAreReorderedLeftToRightEvenWhenNotRebuilt) {
    for (const bool decimal : {true, false}) {
        const std::int32_t index = measured_dimension(kLinear, 25.0);
        Lines lines = {"25.00", "DIA"};
        rebuild_from_layout(decimal, index, lines, {LineRecord{1, 0.18, 0.0, 0.0}, LineRecord{0, 0.18, 0.7, 0.0}});
        EXPECT_EQ(lines, (Lines{"DIA", "25.00"}));
        EXPECT_EQ(vars(index).DIMPOST, decimal ? std::optional<std::string>("DIA<>") : kLoadedPost);
    }
}

TEST_F(PlainDimensionText, ALayoutThatIsNotTheTextsLeavesItAlone) {
    const std::vector<std::vector<LineRecord>> layouts = {
        {},                                                              // no layout could be made
        {LineRecord{0, 0.18, 0.0, 0.0}},                                 // fewer records than lines
        {LineRecord{0, 0.18, 0.0, 0.0}, LineRecord{0, 0.18, 0.5, 0.0}},  // a line twice
        {LineRecord{0, 0.18, 0.0, 0.0}, LineRecord{2, 0.18, 0.5, 0.0}},  // no such line
    };
    for (const auto& layout : layouts) {
        const std::int32_t index = measured_dimension(kLinear, 25.0);
        Lines lines = {"DIA", "25.00"};
        rebuild_from_layout(true, index, lines, layout);
        EXPECT_EQ(lines, (Lines{"DIA", "25.00"}));
        EXPECT_EQ(vars(index).DIMPOST, kLoadedPost);
        EXPECT_EQ(vars(index).DIMDEC, kLoadedDecimals);
    }
}

TEST_F(PlainDimensionText, SixLinesClearThePostfixesAndAreNotParsed) {
    const std::int32_t index = measured_dimension(kLinear, 25.0);
    vars(index).DIMAPOST = "in";
    std::vector<Line> six = {{"A"}, {"25.00"}, {"+0.1", 0.09}, {"-0.1", -0.09}, {"B"}, {"C"}};
    read_text(index, six);
    EXPECT_EQ(vars(index).DIMPOST, std::nullopt);
    EXPECT_EQ(vars(index).DIMAPOST, std::nullopt);
    EXPECT_EQ(vars(index).DIMDEC, kLoadedDecimals);
}

TEST_F(PlainDimensionText, TheLengthFactorScalesOnlyTheItemsValue) {
    const std::int32_t index = measured_dimension(kLinear, 25.0);
    vars(index).DIMLFAC = 2.0;
    read_text(index, {{"50.00 [1.969]"}});
    EXPECT_EQ(entity_record(index)->size, 50.0);
    EXPECT_EQ(value_of(entity_record(index)->object).value, 25.0);
    // The factor against the value in the model's units.
    EXPECT_NEAR(vars(index).DIMALTF, 1.969 / 25.0, 1e-12);

    // An angle is never scaled.
    const std::int32_t angle = measured_dimension(kAngular, 30.0);
    vars(angle).DIMLFAC = 2.0;
    read_text(angle, {{"30.0%%d"}});
    EXPECT_EQ(value_of(entity_record(angle)->object).value, 30.0);
}

TEST_F(PlainDimensionText, AValueThatReadsAsZeroLeavesTheAlternateFactor) {
    const std::int32_t index = measured_dimension(kLinear, 0.0);
    vars(index).DIMALTF = 25.4;
    read_text(index, {{"0.00 [0.000]"}});
    EXPECT_EQ(vars(index).DIMALT, 1);
    EXPECT_EQ(vars(index).DIMALTD, 3);
    EXPECT_EQ(vars(index).DIMALTF, 25.4);
    EXPECT_TRUE(std::isfinite(vars(index).DIMALTF));
    // The value was not stored: the measured size stays.
    EXPECT_EQ(entity_record(index)->size, 0.0);
}

TEST_F(PlainDimensionText, AnExcludedTextIsReadOnlyAsTheUserWroteItAndOnlyWhenAsked) {
    struct Case {
        std::int32_t excluded;
        std::int32_t user_text;
        std::string line;
        double value;
        std::int32_t decimals;
    };
    const Case cases[] = {
        {1, 1, "26.125", 26.125, 3},
        {1, 1, "26", 26.0, 0},                    // no point: the decimals the value needs
        {1, 1, "%%c26.5", 20.0, 1},               // no clean-up: unreadable, the item's own value
        {1, 1, "26.5 [1.043]", 26.5, 1},          // no alternate units
        {1, 0, "26.125", 20.0, kLoadedDecimals},  // not asked: nothing
        {2, 1, "26.125", 20.0, kLoadedDecimals},  // not excluded by the user: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        start();
        settings_state().active.switches.user_text_flag = c.user_text;
        const std::int32_t index = measured_dimension(kLinear, 20.0);
        vars(index).DIMTOL = 1;
        vars(index).DIMTP = 0.2;
        entity_record(index)->dimension().tolerance_mode = TOL_DEVIATIONS;
        vars(index).excluded = c.excluded;
        give_boxes(index, 1);
        Lines lines = {c.line};
        parse_r12_dimension_text(index, 1, lines, 0);
        const bool read = c.decimals != kLoadedDecimals;
        EXPECT_EQ(value_of(entity_record(index)->object).value, c.value);
        EXPECT_EQ(vars(index).DIMDEC, c.decimals);
        EXPECT_EQ(vars(index).DIMALT, 0);
        EXPECT_EQ(vars(index).DIMPOST, kLoadedPost);
        EXPECT_EQ(vars(index).DIMTOL, read ? 0 : 1);
        EXPECT_EQ(vars(index).DIMTP, read ? 0.0 : 0.2);
        EXPECT_EQ(entity_record(index)->dimension().tolerance_mode, read ? TOL_NONE : TOL_DEVIATIONS);
    }
}

TEST_F(PlainDimensionText, APlainTextIsClassifiedByItsUnitsAndOthersAreLeftToTheirRelease) {
    // Without text boxes no layout is made: the units are told, the text
    // stays as loaded.
    const std::int32_t plain = measured_dimension(kLinear, 14.75);
    Lines lines = {"14 3/4"};
    classify_dimension_text(plain, lines);
    EXPECT_EQ(vars(plain).units_format, 5);
    EXPECT_EQ(vars(plain).DIMPOST, kLoadedPost);

    for (const std::int32_t release : {11, 13}) {
        const std::int32_t index = measured_dimension(kLinear, 14.75);
        entity_record(index)->dimension().block_release = release;
        vars(index).units_format = 2;
        classify_dimension_text(index, lines);
        EXPECT_EQ(vars(index).units_format, 2) << release;
    }
}

TEST_F(PlainDimensionText, BadIndexesAndCountsChangeNothing) {
    Lines lines = {"25.00"};
    parse_r12_dimension_text(99, 1, lines, 0);
    classify_dimension_text(99, lines);
    rebuild_dimension_text(true, 99, lines);
    const std::int32_t index = measured_dimension(kLinear, 25.0);
    parse_r12_dimension_text(index, 2, lines, 0);  // more value lines than there are
    parse_r12_dimension_text(index, 4, lines, 0);
    parse_r12_dimension_text(index, 1, lines, 1);
    EXPECT_EQ(lines, Lines{"25.00"});
    EXPECT_EQ(vars(index).DIMDEC, kLoadedDecimals);
}

}  // namespace
}  // namespace kv::test
