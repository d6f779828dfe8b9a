// The boxes of dimension texts: the layout of plain text lines (records,
// order and the box around them), the measure of multiline texts in a text
// style through the host's text box, and the re-centred box and frame of a
// multiline dimension text.
#include "dimensions/frames/text_boxes.h"

#include <array>
#include <functional>

#include "dimensions/frames/text_frames.h"
#include "dimensions/services.h"
#include "drawing/services.h"
#include "foundation/host_layer/ads_tools.h"
#include "tests/dimensions/styles/style_fixture.h"
#include "tests/support/model/object_fixture.h"

namespace kv::test {
namespace {

using Box = std::array<Vec3, 4>;

class DimensionTextBoxes : public StyleTest {
protected:
    void SetUp() override {
        auto db = drawing("AC1015");
        // A text style drawn half as wide again as STANDARD.
        db->add_table_record("STYLE", {{0, "STYLE"},
                                       {2, "WIDE"},
                                       {70, "0"},
                                       {40, "0"},
                                       {41, "1.5"},
                                       {50, "0"},
                                       {71, "0"},
                                       {42, "0.2"},
                                       {3, "txt"}});
        start(std::move(db), "14.0", 14);
        ObjectTest::start_model();
        install_dimensions_services();
    }
    void TearDown() override {
        uninstall_drawing_services();
        uninstall_dimensions_services();
        StyleTest::TearDown();
    }

    // A dimension record in the XY plane with the boxes, its text 0.5 high
    // with a gap of 0.25 (DIMSCALE 1).
    static std::int32_t dimension_with(const std::vector<Box>& boxes, Vec3 plane_normal = {0, 0, 1}) {
        const std::int32_t index = add_record("");
        set_dimvar_real(0, index, 40, 1.0);    // DIMSCALE
        set_dimvar_real(0, index, 140, 0.5);   // DIMTXT
        set_dimvar_real(0, index, 147, 0.25);  // DIMGAP
        entity_record(index)->dimension_plane = plane_at({0, 0, 0}, plane_normal);
        for (const Box& b : boxes) add_text_line_box(index, b[0], b[1], b[2], b[3]);
        return index;
    }
    static Box first_box(std::int32_t index) {
        const TextLineBox& b = entity_record(index)->text.text_boxes[0];
        return {b.corners[0], b.corners[1], b.corners[2], b.corners[3]};
    }
    static void expect_box(const Box& want, const Box& got, double tol = 1e-12) {
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(want[k].x, got[k].x, tol) << "corner " << k;
            EXPECT_NEAR(want[k].y, got[k].y, tol) << "corner " << k;
            EXPECT_NEAR(want[k].z, got[k].z, tol) << "corner " << k;
        }
    }
    // The width of one character in the style, as the host boxes it.
    static double one(const std::string& style = "") { return text_width(0, style, "1"); }
};

// A box in the XY plane from x0,y0 to x1,y1, written along +X.
Box box_xy(double x0, double y0, double x1, double y1) {
    return {Vec3{x0, y0, 0}, Vec3{x1, y0, 0}, Vec3{x1, y1, 0}, Vec3{x0, y1, 0}};
}

// The same turned a quarter round the origin: written along +Y.
Box quarter_turn(const Box& b) {
    Box out{};
    for (int k = 0; k < 4; ++k) out[k] = Vec3{-b[k].y, b[k].x, b[k].z};
    return out;
}

TEST_F(DimensionTextBoxes, TextWidthsComeFromTheHostsBoxOrTheEstimate) {
    EXPECT_NEAR(text_width(1, "", "0123456789"), 9.32, 1e-12);
    EXPECT_EQ(text_width(1, "WIDE", ""), 0.0);

    const double standard = one("STANDARD");
    ASSERT_GT(standard, 0.0);
    EXPECT_DOUBLE_EQ(text_width(0, "STANDARD", "10"), 2.0 * standard);
    EXPECT_DOUBLE_EQ(text_width(0, "WIDE", "10"), 1.5 * text_width(0, "STANDARD", "10"));
    EXPECT_DOUBLE_EQ(text_width(0, "", "10"), 2.0 * one()) << "the current text style";
    EXPECT_EQ(text_width(0, "STANDARD", ""), 0.0);

    // Every list is counted under its site and released.
    const std::int32_t used = ads_counters().used[91];
    text_width(0, "WIDE", "25.4");
    EXPECT_GT(ads_counters().used[91], used);
    EXPECT_EQ(ads_counters().net[91], 0);
}

TEST_F(DimensionTextBoxes, MultilineTextsAreMeasuredRunByRun) {
    struct Case {
        const char* text;
        double characters;  // the width in characters of the style, diameters 1.0 apart
        double diameters;
        double height;
    };
    const Case cases[] = {
        {"12.5", 4, 0, 1.0},
        {"ab;cd", 4, 0, 1.0},  // a ";" ends a run and is no character
        {"\\U+22058", 1, 1, 1.0},
        {"\\U+22058 \\U+220510", 4, 2, 1.0},     // every diameter symbol is one
        {"{\\H0.7x;\\S+0.1^-0.1;}", 4, 0, 2.0},  // the part below the "^" stands for the stack
        {"\\S1/2;", 3, 0, 1.5},
        {"\\A1;25", 2, 0, 1.0},
        {"\\H0.7x25", 8, 0, 1.0},  // a height code without its ";" is plain text
        {"{\\H0.7x;}\\H2x;7", 1, 0, 1.0},
    };
    for (const Case& c : cases) {
        double width = -1.0;
        double height = -1.0;
        EXPECT_EQ(measure_mtext("WIDE", c.text, &width, &height), 1) << c.text;
        EXPECT_NEAR(width, c.characters * one("WIDE") + c.diameters, 1e-12) << c.text;
        EXPECT_EQ(height, c.height) << c.text;
    }

    // A long text is measured whole.
    double width = 0.0;
    double height = 0.0;
    const std::string long_text(300, '8');
    EXPECT_EQ(measure_mtext("", long_text, &width, &height), 1);
    EXPECT_NEAR(width, 300 * one(), 1e-9);

    // Nothing to measure: no width, no success.
    for (const char* empty : {"", "{}", "\\S^;", ";"}) {
        EXPECT_EQ(measure_mtext("WIDE", empty, &width, &height), 0) << empty;
        EXPECT_EQ(width, 0.0) << empty;
    }
}

TEST_F(DimensionTextBoxes, OneLineKeepsItsBox) {
    const Box only = box_xy(1, 2, 4, 2.5);
    const std::int32_t index = dimension_with({only});
    const std::vector<LineRecord> records = layout_text_lines(index, 1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].line, 0);
    EXPECT_DOUBLE_EQ(records[0].height, 0.5);
    EXPECT_EQ(records[0].along, 0.0);
    EXPECT_EQ(records[0].across, 0.0);
    expect_box(only, first_box(index));
}

// A base line at the left and two stacked lines at the right, read base,
// upper, lower; the same turned a quarter round.
TEST_F(DimensionTextBoxes, SeveralLinesAreOrderedAndBoxedTogether) {
    const std::vector<Box> read = {box_xy(0, 0, 3, 1), box_xy(3.5, 0.625, 5.5, 1.125), box_xy(3.5, -0.125, 5.5, 0.375)};
    const Box around = box_xy(0, -0.125, 5.5, 1.125);
    for (const bool turned : {false, true}) {
        std::vector<Box> boxes = read;
        if (turned) {
            for (Box& b : boxes) b = quarter_turn(b);
        }
        const std::int32_t index = dimension_with(boxes);
        const std::vector<LineRecord> records = layout_text_lines(index, 3);
        ASSERT_EQ(records.size(), 3u) << turned;
        EXPECT_EQ(records[0].line, 0) << "the base line is the leftmost";
        const LineRecord& upper = records[1].line == 1 ? records[1] : records[2];
        const LineRecord& lower = records[1].line == 2 ? records[1] : records[2];
        ASSERT_EQ(upper.line, 1);
        ASSERT_EQ(lower.line, 2);
        EXPECT_NEAR(upper.along, 3.5, 1e-12);
        EXPECT_NEAR(upper.across, 0.625, 1e-12);
        EXPECT_NEAR(lower.along, 3.5, 1e-12);
        EXPECT_NEAR(lower.across, -0.125, 1e-12);
        EXPECT_NEAR(records[0].height, 1.0, 1e-12);
        EXPECT_NEAR(upper.height, 0.5, 1e-12);
        expect_box(turned ? quarter_turn(around) : around, first_box(index));
    }
}

TEST_F(DimensionTextBoxes, LayoutEdges) {
    // An offset across below 0.0001 counts as none.
    const std::int32_t snapped = dimension_with({box_xy(0, 0, 2, 1), box_xy(3, 0.00005, 4, 1.00005)});
    const std::vector<LineRecord> records = layout_text_lines(snapped, 2);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].across, 0.0);
    EXPECT_EQ(records[1].along, 3.0);

    // No more lines than boxes; none for a record without boxes.
    EXPECT_EQ(layout_text_lines(snapped, 5).size(), 2u);
    EXPECT_TRUE(layout_text_lines(snapped, 0).empty());
    EXPECT_TRUE(layout_text_lines(dimension_with({}), 2).empty());
    EXPECT_TRUE(layout_text_lines(0, 2).empty());

    // Planes that meet the dimension's plane in no point leave the first box
    // as it was: a plane along the text's direction, and no plane at all.
    const std::vector<Box> two = {box_xy(0, 0, 2, 1), box_xy(3, 0, 4, 1)};
    const std::int32_t edge_on = dimension_with(two, {1, 0, 0});
    EXPECT_EQ(layout_text_lines(edge_on, 2).size(), 2u);
    expect_box(two[0], first_box(edge_on));
    const std::int32_t planeless = dimension_with(two);
    entity_record(planeless)->dimension_plane = ObjectRef{};
    EXPECT_EQ(layout_text_lines(planeless, 2).size(), 2u);
    expect_box(two[0], first_box(planeless));
}

TEST_F(DimensionTextBoxes, AMultilineTextIsRecentredOnItsMeasureAndFramed) {
    const std::int32_t index = dimension_with({box_xy(0, 0, 4, 1)});
    dimension_variables(index)->DIMTXSTY = "WIDE";
    parse_mtext_dimension_text(index, {"{\\S1^2;}25"});
    // 3 characters wide and two lines high at DIMTXT 0.5, a gap of 0.25 all round.
    const double width = 0.5 * 3 * one("WIDE") + 0.5;
    const double height = 0.5 * 2.0 + 0.5;
    expect_box(box_xy(2 - width / 2, 0.5 - height / 2, 2 + width / 2, 0.5 + height / 2), first_box(index));
    // The frame takes the record's own gap and text height: (0.25 + 0.5 / 2) x 1.
    EXPECT_EQ(entity_record(index)->text.frame, 1);
    EXPECT_DOUBLE_EQ(get_text_frame_margin(index), 0.5);
}

TEST_F(DimensionTextBoxes, ATextThatCannotBeMeasuredGrowsByTheGap) {
    const std::int32_t index = dimension_with({box_xy(0, 0, 4, 1)});
    parse_mtext_dimension_text(index, {"{}"});
    expect_box(box_xy(-0.25, -0.25, 4.25, 1.25), first_box(index));
    parse_mtext_dimension_text(index, {"{}"});
    expect_box(box_xy(-0.5, -0.5, 4.5, 1.5), first_box(index));  // each parse grows it again
    EXPECT_EQ(entity_record(index)->text.frame, 2);

    // Nothing without lines or boxes.
    parse_mtext_dimension_text(index, {});
    expect_box(box_xy(-0.5, -0.5, 4.5, 1.5), first_box(index));
    const std::int32_t bare = dimension_with({});
    parse_mtext_dimension_text(bare, {"25"});
    EXPECT_EQ(entity_record(bare)->text.frame, 0);
    parse_mtext_dimension_text(0, {"25"});
}

}  // namespace
}  // namespace kv::test
