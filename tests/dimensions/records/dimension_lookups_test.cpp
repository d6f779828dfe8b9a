// Lookups on dimension records: the dimension a picked point lands on (text
// box edges and corners, block lines, the pick tolerance and the draft
// scale, table order), the dimension of a text frame, the value record, the
// side of the text box, and the plane of a point with a normal.
#include "dimensions/records/dimension_lookups.h"

#include <array>

#include "dimensions/frames/text_frames.h"
#include "dimensions/styles/dimension_variables.h"
#include "foundation/core/memory.h"
#include "foundation/core/run_flags.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/settings/settings.h"
#include "host/files/path_map.h"
#include "tests/support/model/object_fixture.h"
#include "tests/support/temp_dir.h"

namespace kv::test {
namespace {

using Box = std::array<Vec3, 4>;

class DimensionLookupsTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        set_registry_current_model(1);
    }

    static std::int32_t add_record(EntityKind kind) {
        static int next_name = 1;
        const std::int32_t index = add_entity(EntityName{{next_name++, 5}});
        set_entity_kind(index, kind);
        if (kind == EntityKind::DIMENSION) entity_record(index)->dimension().dimension_type = 0;
        return index;
    }

    // Appends a text box the way the text-box reader stores it.
    static void add_box(std::int32_t index, const Box& c) {
        TextFields& text = entity_record(index)->text;
        const auto bytes = sizeof(TextLineBox) * static_cast<std::size_t>(text.text_box_count + 1);
        auto* boxes = static_cast<TextLineBox*>(mem_realloc(1005, text.text_boxes, bytes));
        ASSERT_NE(boxes, nullptr);
        boxes[text.text_box_count] = TextLineBox{{c[0], c[1], c[2], c[3]}};
        text.text_boxes = boxes;
        ++text.text_box_count;
    }

    static void add_line(std::int32_t index, Vec3 from, Vec3 to) {
        append_entity_vertex(index, from, to, EntityName{});
    }

    static void set_draft_scale(double scale) { settings_state().active.draft_scale = scale; }
};

// A box 4 wide and 1 high with its insertion corner at the origin.
const Box kUnitBox{Vec3{0, 0, 0}, Vec3{4, 0, 0}, Vec3{4, 1, 0}, Vec3{0, 1, 0}};

TEST_F(DimensionLookupsTest, PickToleranceIsTheTextHeightTimesTheDraftScale) {
    const std::int32_t boxed = add_record(EntityKind::DIMENSION);
    add_box(boxed, Box{Vec3{1, 1, 0}, Vec3{5, 1, 0}, Vec3{5, 3.5, 0}, Vec3{1, 3.5, 0}});
    add_box(boxed, kUnitBox);  // only the first box counts
    const std::int32_t bare = add_record(EntityKind::DIMENSION);
    struct Case {
        double scale;
        double boxed, bare;
    };
    const Case cases[] = {{1.0, 2.5, 1e-5}, {2.0, 5.0, 2e-5}, {-2.0, 5.0, 2e-5}, {0.0, 0.0, 0.0}};
    for (const Case& c : cases) {
        set_draft_scale(c.scale);
        EXPECT_DOUBLE_EQ(c.boxed, dimension_pick_tolerance(boxed)) << c.scale;
        EXPECT_DOUBLE_EQ(c.bare, dimension_pick_tolerance(bare)) << c.scale;
    }
    set_draft_scale(1.0);
    EXPECT_EQ(0.0, dimension_pick_tolerance(0));
    EXPECT_EQ(0.0, dimension_pick_tolerance(entity_count() + 1));
}

// Edges, corners and block lines of the first dimension hit, in table order;
// records of other kinds are passed over.
TEST_F(DimensionLookupsTest, APointFindsTheFirstDimensionItLandsOn) {
    const std::int32_t text = add_record(EntityKind::MTEXT);  // not a dimension: never found
    add_box(text, kUnitBox);
    add_line(text, Vec3{0, -5, 0}, Vec3{9, -5, 0});
    const std::int32_t a = add_record(EntityKind::DIMENSION);  // tolerance 1 (its box height)
    add_box(a, kUnitBox);
    add_line(a, Vec3{0, -1, 0}, Vec3{4, -1, 0});
    add_line(a, Vec3{0, -3, 0}, Vec3{0, -8, 0});
    const std::int32_t b = add_record(EntityKind::DIMENSION);  // no box: tolerance 1e-5
    add_line(b, Vec3{10, 0, 0}, Vec3{10, 6, 0});
    add_line(b, Vec3{0, -3, 0}, Vec3{0, -8, 0});  // the same line as a's second
    set_draft_scale(1.0);
    struct Case {
        const char* label;
        Vec3 point;
        std::int32_t index, sub_code;
    };
    const Case cases[] = {
        {"on the bottom edge", {2, 0, 0}, a, -4},
        {"within the tolerance of the top edge", {2, 1.9, 0}, a, -4},
        {"within it of the left edge", {-0.9, 0.5, 0}, a, -4},
        {"beyond both edges, near a corner", {4.5, 1.5, 0}, a, -4},
        {"beyond both edges, far from the corner", {4.8, 1.8, 0}, 0, -1},
        {"on a block line", {0, -6, 0}, a, 1},
        {"on the line both have: the first record", {0, -3, 0}, a, 1},
        {"on the second dimension's line", {10, 2, 0}, b, 0},
        {"near it, beyond its tolerance", {10.001, 2, 0}, 0, -1},
        {"on the text record's line only", {7, -5, 0}, 0, -1},
        {"nowhere", {50, 50, 0}, 0, -1},
    };
    for (const Case& c : cases) {
        std::int32_t sub_code = 99;
        EXPECT_EQ(c.index, find_dimension_at_point(c.point, &sub_code)) << c.label;
        EXPECT_EQ(c.sub_code, sub_code) << c.label;
    }
}

// With the draft scale 0 only exact hits count.
TEST_F(DimensionLookupsTest, WithDraftScaleZeroAPointMustLieExactlyOnTheDimension) {
    const std::int32_t a = add_record(EntityKind::DIMENSION);
    add_box(a, kUnitBox);
    add_line(a, Vec3{0, -1, 0}, Vec3{4, -1, 0});
    set_draft_scale(0.0);
    std::int32_t sub_code = 0;
    EXPECT_EQ(a, find_dimension_at_point(Vec3{4, 0.25, 0}, &sub_code));
    EXPECT_EQ(-4, sub_code);
    EXPECT_EQ(a, find_dimension_at_point(Vec3{0, 1, 0}, &sub_code));
    EXPECT_EQ(-4, sub_code);
    EXPECT_EQ(a, find_dimension_at_point(Vec3{3, -1, 0}, &sub_code));
    EXPECT_EQ(0, sub_code);
    EXPECT_EQ(0, find_dimension_at_point(Vec3{2, 1.0001, 0}, &sub_code));
    EXPECT_EQ(-1, sub_code);
    EXPECT_EQ(0, find_dimension_at_point(Vec3{3, -1.0001, 0}, &sub_code));
    EXPECT_EQ(-1, sub_code);
}

// Each test by itself: a miss leaves the sub-code alone, a bad index misses.
TEST_F(DimensionLookupsTest, TextBoxAndLineTestsReportTheirHitOnly) {
    const std::int32_t a = add_record(EntityKind::DIMENSION);
    add_line(a, Vec3{0, 0, 0}, Vec3{1, 0, 0});
    add_line(a, Vec3{5, 5, 0}, Vec3{5, 9, 0});
    add_line(a, Vec3{7, 0, 0}, Vec3{7, 0, 0});  // a line of zero length: its point
    std::int32_t sub_code = 42;
    EXPECT_EQ(0, point_on_dimension_text_box(a, Vec3{0, 0, 0}, 1.0, &sub_code)) << "no text box";
    EXPECT_EQ(42, sub_code);
    EXPECT_EQ(a, point_on_dimension_lines(a, Vec3{5.1, 7, 0}, 0.2, &sub_code));
    EXPECT_EQ(1, sub_code);
    EXPECT_EQ(a, point_on_dimension_lines(a, Vec3{7, 0.1, 0}, 0.2, &sub_code));
    EXPECT_EQ(2, sub_code);
    sub_code = 42;
    EXPECT_EQ(0, point_on_dimension_lines(a, Vec3{5, 9.5, 0}, 0.2, &sub_code)) << "beyond the line's end";
    EXPECT_EQ(42, sub_code);
    EXPECT_EQ(0, point_on_dimension_lines(entity_count() + 1, Vec3{0, 0, 0}, 1.0, &sub_code));
    EXPECT_EQ(0, point_on_dimension_text_box(0, Vec3{0, 0, 0}, 1.0, &sub_code));
    EXPECT_EQ(42, sub_code);
}

TEST_F(DimensionLookupsTest, ATextWithoutAFrameBelongsToNoDimension) {
    const std::int32_t a = add_record(EntityKind::DIMENSION);
    add_box(a, kUnitBox);
    add_line(a, Vec3{0, 0, 0}, Vec3{4, 0, 0});
    const std::int32_t text = add_record(EntityKind::MTEXT);
    add_box(text, kUnitBox);  // on the dimension, but with no frame made
    std::int32_t sub_code = 7;
    EXPECT_EQ(0, find_dimension_for_text(text, &sub_code));
    EXPECT_EQ(-1, sub_code);
    EXPECT_EQ(0, find_dimension_for_text(entity_count() + 1, &sub_code));
    EXPECT_EQ(-1, sub_code);
}

// The text frames come from the drawing layer's frame table; where it does
// not make frames yet these cases are skipped.
class TextFrameLookupsTest : public DimensionLookupsTest {
protected:
    static std::int32_t framed(EntityKind kind, const Box& box) {
        const std::int32_t index = add_record(kind);
        add_box(index, box);
        make_text_frame(index);
        return index;
    }
    kvtest::TempDir root_;

    static bool frames_made(std::int32_t index) {
        Vec3 corners[4];
        return get_text_frame_corners(index, corners) == 1;
    }
};

TEST_F(TextFrameLookupsTest, AnOverlappedFrameBelongsToTheFirstDimensionInTableOrder) {
    const std::int32_t other = framed(EntityKind::LEADER, kUnitBox);  // no dimension
    const std::int32_t a =
        framed(EntityKind::DIMENSION, Box{Vec3{1, 0, 0}, Vec3{5, 0, 0}, Vec3{5, 1, 0}, Vec3{1, 1, 0}});
    const std::int32_t b =
        framed(EntityKind::DIMENSION, Box{Vec3{2, 0, 0}, Vec3{6, 0, 0}, Vec3{6, 1, 0}, Vec3{2, 1, 0}});
    const std::int32_t text = framed(EntityKind::MTEXT, kUnitBox);
    ASSERT_TRUE(frames_made(text));
    ASSERT_NE(other, a);
    std::int32_t sub_code = 0;
    EXPECT_EQ(a, find_dimension_for_text(text, &sub_code));
    EXPECT_EQ(-4, sub_code);
    // A frame far away overlaps none.
    const std::int32_t far =
        framed(EntityKind::MTEXT, Box{Vec3{90, 0, 0}, Vec3{94, 0, 0}, Vec3{94, 1, 0}, Vec3{90, 1, 0}});
    EXPECT_EQ(0, find_dimension_for_text(far, &sub_code));
    EXPECT_EQ(-1, sub_code);
    (void)b;
}

TEST_F(TextFrameLookupsTest, AFrameCornerOnABlockLineFindsItsDimension) {
    const std::int32_t text = framed(EntityKind::TOLERANCE, kUnitBox);
    ASSERT_TRUE(frames_made(text));
    Vec3 corners[4];
    ASSERT_EQ(1, get_text_frame_corners(text, corners));
    // A dimension without a frame, whose second block line passes through
    // the text frame's top right corner.
    const std::int32_t a = add_record(EntityKind::DIMENSION);
    add_line(a, Vec3{50, 50, 0}, Vec3{60, 50, 0});
    add_line(a, vec_add(corners[2], Vec3{0, -3, 0}), vec_add(corners[2], Vec3{0, 3, 0}));
    std::int32_t sub_code = 0;
    EXPECT_EQ(a, find_dimension_for_text(text, &sub_code));
    EXPECT_EQ(1, sub_code);
}

// The filed lookup against the walk over all records, on a row of
// dimensions among other records: the answer, its sub-code, the loop gates
// passed and the site they leave, also when a break pending from the start
// stops the walk at its first poll (which the gates passed before the
// lookup move through the records' and the corner gates).
TEST_F(TextFrameLookupsTest, FiledDimensionsAnswerAsTheWalkOverAllRecords) {
    host::set_root(root_.path());
    set_draft_scale(1.0);
    for (int k = 0; k < 40; ++k) {
        const double x = 20.0 * k;
        add_record(EntityKind::LINE);
        const std::int32_t d =
            framed(EntityKind::DIMENSION, Box{Vec3{x, 0, 0}, Vec3{x + 4, 0, 0}, Vec3{x + 4, 1, 0}, Vec3{x, 1, 0}});
        add_line(d, Vec3{x - 2, -3, 0}, Vec3{x + 8, -3, 0});
        if (k % 3 == 0) add_record(EntityKind::MTEXT);
    }
    const std::int32_t on_frame =
        framed(EntityKind::MTEXT, Box{Vec3{402, 0.5, 0}, Vec3{405, 0.5, 0}, Vec3{405, 1.5, 0}, Vec3{402, 1.5, 0}});
    const std::int32_t on_line =
        framed(EntityKind::TOLERANCE, Box{Vec3{605, 30, 0}, Vec3{607, 30, 0}, Vec3{607, 31, 0}, Vec3{605, 31, 0}});
    Vec3 corners[4];
    ASSERT_EQ(1, get_text_frame_corners(on_line, corners));
    // A dimension without a frame whose only block line runs through the
    // frame's top right corner.
    add_line(add_record(EntityKind::DIMENSION), vec_add(corners[2], Vec3{0, -3, 0}),
             vec_add(corners[2], Vec3{0, 3, 0}));
    const std::int32_t apart =
        framed(EntityKind::MTEXT, Box{Vec3{300, 40, 0}, Vec3{303, 40, 0}, Vec3{303, 41, 0}, Vec3{300, 41, 0}});
    const std::int32_t unframed = add_record(EntityKind::MTEXT);
    struct Outcome {
        std::int32_t found = 0, sub_code = 0, gates = 0, site = 0;
        bool operator==(const Outcome&) const = default;
    };
    // before < 0: no break; else that many gates pass before the lookup,
    // with a break pending from then on.
    const auto lookup = [](std::int32_t text, bool filed, std::int32_t before) {
        index_dimension_texts(filed);
        reset_break_gates();
        set_abort_flag(0);
        set_breaks_allowed(1);
        for (std::int32_t i = 0; i < before; ++i) check_loop_break(1);
        set_break_query(BreakQuery{[before] { return before >= 0 ? 1 : 0; }, [] { return 0; }});
        Outcome o;
        o.found = find_dimension_for_text(text, &o.sub_code);
        o.gates = loop_gate_count();
        o.site = last_loop_site();
        set_breaks_allowed(0);
        set_abort_flag(0);
        set_break_query(BreakQuery{});
        index_dimension_texts(false);
        return o;
    };
    for (const std::int32_t text : {on_frame, on_line, apart, unframed}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(lookup(text, true, -1), lookup(text, false, -1));
        for (std::int32_t before = 0; before <= kPollInterval; ++before) {
            SCOPED_TRACE(before);
            EXPECT_EQ(lookup(text, true, before), lookup(text, false, before));
        }
    }
    EXPECT_EQ(lookup(on_frame, true, -1).sub_code, -4);
    EXPECT_EQ(lookup(on_line, true, -1).sub_code, 0);
    EXPECT_EQ(lookup(apart, true, -1).found, 0);
}

TEST_F(DimensionLookupsTest, ValueRecordTakesTheDimensionsDecimals) {
    const std::int32_t with = add_record(EntityKind::DIMENSION);
    ASSERT_TRUE(create_dimension_variables(with));
    set_dimvar_int(0, with, 271, 3);
    const std::int32_t without = add_record(EntityKind::DIMENSION);
    const ValueRecord plain = make_value_record(12.5, ValueKind::LINEAR);
    ASSERT_NE(3, plain.decimals);
    const ValueRecord r = dimension_value_record(with, 12.5, ValueKind::LINEAR);
    EXPECT_EQ(3, r.decimals);
    EXPECT_EQ(12.5, r.value);
    EXPECT_EQ(ValueKind::LINEAR, r.dimension_kind);
    EXPECT_EQ(plain.decimals, dimension_value_record(without, 12.5, ValueKind::LINEAR).decimals);
    EXPECT_EQ(plain.decimals, dimension_value_record(0, 12.5, ValueKind::LINEAR).decimals);
    EXPECT_EQ(ValueKind::ANGULAR, dimension_value_record(with, 30.0, ValueKind::ANGULAR).dimension_kind);
}

TEST_F(DimensionLookupsTest, TextBoxSideRunsFromTheFirstToTheFourthCorner) {
    const Box tilted{Vec3{1, 1, 0}, Vec3{4, 4, 0}, Vec3{3, 5, 0}, Vec3{0, 2, 0}};
    const std::int32_t dimension = add_record(EntityKind::DIMENSION);
    add_box(dimension, tilted);
    add_box(dimension, kUnitBox);
    expect_near(Vec3{-1, 1, 0}, dimension_text_box_side(dimension));
    const std::int32_t text = add_record(EntityKind::MTEXT);
    add_box(text, tilted);
    const std::int32_t bare = add_record(EntityKind::DIMENSION);
    for (std::int32_t index : {text, bare, std::int32_t{0}, entity_count() + 1}) {
        expect_near(Vec3{}, dimension_text_box_side(index));
    }
}

// A plane the POINT already has, chosen by its saved normal; else a shared
// or new plane through the point.
TEST_F(DimensionLookupsTest, PointPlaneIsAMemberOfThePointWithTheNormalElseShared) {
    const ObjectRef px = plane_at(Vec3{3, 0, 0}, X);
    const ObjectRef py = plane_at(Vec3{0, 2, 0}, Y);
    const ObjectRef pz = plane_at(Vec3{0, 0, 0}, Z);
    const ObjectRef point = point_at(Vec3{3, 2, 0});
    define(point, -2010, {px, py, pz});
    // The member's current normal moved: its saved normal still answers.
    ObjectRef moved = py;
    const PlaneValue turned{Vec3{0, 2, 0}, vec_normalize(Vec3{1, 1, 0})};
    ASSERT_EQ(1, set_plane(&moved, &turned));
    EXPECT_EQ(py.serial, find_point_plane(PlaneValue{Vec3{3, 2, 0}, vec_normalize(Vec3{0.01, 1, 0})}, point).serial);
    EXPECT_EQ(px.serial, find_point_plane(PlaneValue{Vec3{3, 2, 0}, Vec3{-1, 0, 0}}, point).serial);

    // No member with the normal: a plane through the point, shared when one
    // holds it.
    const ObjectRef other = plane_at(Vec3{0, 0, 7}, Z);
    const ObjectRef lone = point_at(Vec3{1, 1, 7});
    EXPECT_EQ(other.serial, find_point_plane(PlaneValue{Vec3{1, 1, 7}, Z}, lone).serial);
    EXPECT_EQ(other.serial, find_point_plane(PlaneValue{Vec3{5, 5, 7}, Z}, pz).serial) << "pz is no POINT";
    const ObjectRef made = find_point_plane(PlaneValue{Vec3{1, 1, 9}, Z}, lone);
    EXPECT_EQ(ModelType::PLANE, object_type(made));
    EXPECT_EQ(1, made.model);
    EXPECT_NE(other.serial, made.serial);
}

}  // namespace
}  // namespace kv::test
