// Text boxes and frames of entity records: the margin, the frame table and
// its growth, the shared directions, overlap of frames written either way
// round, points on frames, the inner corners, and the diagnosis drawing.
#include "dimensions/frames/text_frames.h"

#include <array>
#include <functional>

#include "dimensions/styles/dimension_variables.h"
#include "drawing/services.h"
#include "foundation/colours/colours.h"
#include "foundation/core/memory.h"
#include "foundation/settings/settings.h"
#include "model/entity_table.h"
#include "model/load_services.h"
#include "model/services/services.h"
#include "model/setup/install.h"
#include "model/setup/state.h"
#include "tests/support/foundation/overlay_fixture.h"

namespace kv {
namespace {

using Box = std::array<Vec3, 4>;

// The DIMGAP and DIMTXT every record of a test is given (its DIMSCALE 1).
struct TextSizes {
    double gap = 0.25;
    double txt = 0.5;  // with the gap: a margin of 0.5, exact in binary
};
TextSizes& sizes() {
    static TextSizes s;
    return s;
}

class TextFrames : public kvtest::OverlayTest {
protected:
    void SetUp() override {
        OverlayTest::SetUp();
        reset_model_state();
        uninstall_drawing_services();
        uninstall_model_services();
        sizes() = TextSizes{};
    }
    void TearDown() override {
        mem_set_refusal({});
        reset_memory();
        uninstall_drawing_services();
        uninstall_model_services();
        reset_model_state();
        OverlayTest::TearDown();
    }

    // The record's own dimension variables, with the test's gap and text
    // height.
    static void give_sizes(std::int32_t index) {
        ASSERT_TRUE(create_dimension_variables(index));
        DimensionVariables* v = dimension_variables(index);
        v->DIMGAP = sizes().gap;
        v->DIMTXT = sizes().txt;
        v->DIMSCALE = 1.0;
    }
    // A record with one box.
    static std::int32_t record_with(const Box& box) {
        static std::int32_t next_name = 100;
        const std::int32_t index = add_entity(EntityName{{++next_name, 1}});
        give_sizes(index);
        add_text_line_box(index, box[0], box[1], box[2], box[3]);
        return index;
    }
    // A framed record of the box.
    static std::int32_t framed(const Box& box) {
        const std::int32_t index = record_with(box);
        make_text_frame(index);
        return index;
    }
    // The box of a text from `from` along the unit direction u, width w and
    // height h, its up direction v.
    static Box text_box(Vec3 from, Vec3 u, Vec3 v, double w, double h) {
        const Vec3 c1 = vec_add(from, vec_scale(u, w));
        return {from, c1, vec_add(c1, vec_scale(v, h)), vec_add(from, vec_scale(v, h))};
    }
    // Written along +X, up +Y.
    static Box along_x(double x, double y, double w, double h) {
        return text_box({x, y, 0}, {1, 0, 0}, {0, 1, 0}, w, h);
    }
    // Written along -X, up -Y (turned half round): corner 0 is top right.
    static Box against_x(double x_right, double y_top, double w, double h) {
        return text_box({x_right, y_top, 0}, {-1, 0, 0}, {0, -1, 0}, w, h);
    }
    static Box corners_of(std::int32_t index) {
        Box out{};
        EXPECT_EQ(get_text_frame_corners(index, out.data()), 1);
        return out;
    }
    static Box inner_of(std::int32_t index) {
        Box out{};
        EXPECT_EQ(get_text_frame_inner_corners(index, out.data()), 1);
        return out;
    }
    static void expect_box(const Box& want, const Box& got, double tol = 1e-12) {
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(want[k].x, got[k].x, tol) << "corner " << k;
            EXPECT_NEAR(want[k].y, got[k].y, tol) << "corner " << k;
            EXPECT_NEAR(want[k].z, got[k].z, tol) << "corner " << k;
        }
    }
};

TEST_F(TextFrames, TheMarginFollowsGapTextHeightAndDraftScale) {
    struct Case {
        double gap, txt, draft, margin;
    };
    const Case cases[] = {
        {0.09, 0.18, 1.0, 0.18},                             // the documented example
        {-0.09, 0.18, 1.0, 0.18},                            // a negative DIMGAP counts by its size
        {0.09, 0.18, 2.0, 0.36},  {0.09, 0.18, -2.0, 0.36},  // and so does a negative draft scale
        {0.0, 0.0, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        sizes() = {c.gap, c.txt};
        settings_state().active.draft_scale = c.draft;
        const std::int32_t index = framed(along_x(1, 2, 4, 1));
        EXPECT_NEAR(get_text_frame_margin(index), c.margin, 1e-12) << c.gap << " " << c.txt << " " << c.draft;
        const double m = c.margin;
        expect_box({Vec3{1 - m, 2 - m, 0}, Vec3{5 + m, 2 - m, 0}, Vec3{5 + m, 3 + m, 0}, Vec3{1 - m, 3 + m, 0}},
                   corners_of(index), 1e-12);
    }
}

TEST_F(TextFrames, RecordsWithoutAFrameAnswerNothing) {
    const std::int32_t bare = add_entity(EntityName{{7, 7}});
    make_text_frame(bare);  // no box: no frame
    // A box without width has no text direction to frame it by.
    const std::int32_t flat = framed(along_x(0, 0, 0, 1));
    for (const std::int32_t index : {bare, flat, 0, 99}) {
        Box out{};
        EXPECT_EQ(get_text_frame_corners(index, out.data()), 0) << index;
        EXPECT_EQ(get_text_frame_inner_corners(index, out.data()), 0) << index;
        EXPECT_EQ(get_text_frame_margin(index), 0.0) << index;
        EXPECT_EQ(point_in_text_frame(index, Vec3{}), 0) << index;
        EXPECT_EQ(text_frames_overlap(index, index), 0) << index;
    }
    EXPECT_EQ(entity_record(bare)->text.frame, 0);
    EXPECT_EQ(entity_record(flat)->text.frame, 0);
    EXPECT_TRUE(text_frame_state().directions.empty()) << "the flat box listed no zero direction";

    // Texts at right angles get two directions each and never overlap.
    const std::int32_t horizontal = framed(along_x(0, 0, 4, 1));
    const std::int32_t vertical = framed(text_box({1, -2, 0}, {0, 1, 0}, {-1, 0, 0}, 4, 1));
    EXPECT_EQ(text_frame_state().directions.size(), 2u);
    EXPECT_EQ(text_frames_overlap(horizontal, vertical), 0);
}

TEST_F(TextFrames, TheTableGrowsByTenAndKeepsItsFrames) {
    std::vector<std::int32_t> records;
    for (int i = 0; i < 50; ++i) records.push_back(framed(along_x(10.0 * i, 0, 4, 1)));
    EXPECT_EQ(text_frame_state().capacity, 50);
    EXPECT_EQ(entity_record(records.back())->text.frame, 50);

    const std::int32_t fifty_first = framed(along_x(0, 100, 4, 1));
    EXPECT_EQ(entity_record(fifty_first)->text.frame, 51);
    EXPECT_EQ(text_frame_state().capacity, 60);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(entity_record(records[i])->text.frame, i + 1);
        EXPECT_NEAR(corners_of(records[i])[0].x, 10.0 * i - 0.5, 1e-12) << "frame " << i + 1;
    }

    // The frame numbered at the capacity is cleared like any other.
    TextFrame& last = text_frame_state().frames.at(60);
    last.margin = 7.0;
    last.dir_u = 3;
    clear_text_frame(60);
    EXPECT_EQ(text_frame_state().frames.at(60).margin, 0.0);
    EXPECT_EQ(text_frame_state().frames.at(60).dir_u, 0);
    clear_text_frame(0);
    clear_text_frame(61);  // outside the table: nothing

    // Making the frame of a record again takes a new frame.
    make_text_frame(fifty_first);
    EXPECT_EQ(entity_record(fifty_first)->text.frame, 52);
}

TEST_F(TextFrames, AResetStartsTheNumbersAgain) {
    framed(along_x(0, 0, 4, 1));
    framed(along_x(0, 5, 4, 1));
    reset_all();
    EXPECT_TRUE(text_frame_state().directions.empty());
    EXPECT_EQ(text_frame_state().count, 0);
    EXPECT_EQ(get_direction(1).x, 0.0);
    const std::int32_t again = framed(along_x(0, 0, 4, 1));
    EXPECT_EQ(entity_record(again)->text.frame, 1);
    EXPECT_EQ(text_frame_state().frames.at(1).dir_v, 1);
    EXPECT_EQ(text_frame_state().frames.at(1).dir_u, 2);
}

TEST_F(TextFrames, OppositeTextsShareTheirDirections) {
    const std::int32_t a = framed(along_x(0, 0, 4, 1));
    const std::int32_t b = framed(against_x(20, 1, 4, 1));
    const TextFrame& fa = text_frame_state().frames.at(1);
    const TextFrame& fb = text_frame_state().frames.at(2);
    EXPECT_EQ(fa.dir_v, 1) << "the up direction is listed first";
    EXPECT_EQ(fa.dir_u, 2);
    EXPECT_EQ(fb.dir_v, fa.dir_v);
    EXPECT_EQ(fb.dir_u, fa.dir_u);
    EXPECT_EQ(text_frame_state().directions.size(), 2u);
    EXPECT_EQ(get_direction(2).x, 1.0) << "the first one met is listed";
    EXPECT_EQ(get_direction(3).x, 0.0);
    EXPECT_EQ(get_direction(0).y, 0.0);
    EXPECT_EQ(text_frames_overlap(a, b), 0);
}

// Frames of texts written either way round overlap when their extents on
// both directions meet, whichever is asked first.
TEST_F(TextFrames, OverlapComparesExtentsWhicheverWayTheTextsRun) {
    struct Case {
        const char* what;
        Box other;
        int overlap;
    };
    // The reference text spans x 0..7, y 0..1; frames reach 0.5 further.
    const Case cases[] = {
        {"same way, apart", along_x(10, 0, 4, 1), 0},
        {"same way, overlapping", along_x(6, 0.5, 4, 1), 1},
        {"turned round, overlapping along the text", against_x(10, 1, 4, 1), 1},
        {"turned round, inside", against_x(5, 1, 2, 1), 1},
        {"turned round, apart along the text", against_x(24, 1, 4, 1), 0},
        {"turned round, apart across the text", against_x(10, 5, 4, 1), 0},
        {"frames touching along the text", along_x(8, 0, 4, 1), 1},
        {"frames a hair apart along the text", along_x(8.25, 0, 4, 1), 0},
        {"frames touching across the text", against_x(7, 3, 4, 1), 1},
        {"frames a hair apart across the text", against_x(7, 3.25, 4, 1), 0},
    };
    for (const Case& c : cases) {
        reset_all();
        const std::int32_t a = framed(along_x(0, 0, 7, 1));
        const std::int32_t b = framed(c.other);
        EXPECT_EQ(text_frames_overlap(a, b), c.overlap) << c.what;
        EXPECT_EQ(text_frames_overlap(b, a), c.overlap) << c.what << " (asked the other way)";
    }
}

TEST_F(TextFrames, PointsOnTheFrameAreInIt) {
    const std::int32_t a = framed(along_x(0, 0, 4, 1));    // frame -0.5..4.5 x -0.5..1.5
    const std::int32_t b = framed(against_x(4, 1, 4, 1));  // the same place, turned round
    struct Case {
        Vec3 p;
        int in;
    };
    const Case cases[] = {
        {{2, 0.5, 0}, 1},    {{-0.5, 0.5, 0}, 1}, {{4.5, 1.5, 0}, 1}, {{2, -0.5, 0}, 1},
        {{4.75, 0.5, 0}, 0}, {{2, 1.75, 0}, 0},   {{-1, -1, 0}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(point_in_text_frame(a, c.p), c.in) << c.p.x << "," << c.p.y;
        EXPECT_EQ(point_in_text_frame(b, c.p), c.in) << c.p.x << "," << c.p.y << " turned round";
    }
}

// The inner corners are the text box again, also for a text whose
// directions are the opposite of the listed ones.
TEST_F(TextFrames, InnerCornersAreTheTextBox) {
    const Box forward = along_x(0, 0, 4, 1);
    const Box turned = against_x(10, 3, 4, 1);
    const Box tilted = text_box({1, 1, 0}, {0.6, 0.8, 0}, {-0.8, 0.6, 0}, 5, 1);
    const std::int32_t a = framed(forward);
    const std::int32_t b = framed(turned);
    const std::int32_t c = framed(tilted);
    expect_box(forward, inner_of(a));
    expect_box(turned, inner_of(b));
    expect_box(tilted, inner_of(c), 1e-12);
    EXPECT_EQ(text_frame_state().frames.at(2).dir_v, text_frame_state().frames.at(1).dir_v);
}

TEST_F(TextFrames, BoxesAreAppendedAndKeptWhenTheArrayCannotGrow) {
    const std::int32_t index = record_with(along_x(0, 0, 4, 1));
    add_text_line_box(index, {0, 2, 0}, {3, 2, 0}, {3, 3, 0}, {0, 3, 0});
    const TextFields& text = entity_record(index)->text;
    ASSERT_EQ(text.text_box_count, 2);
    EXPECT_EQ(text.text_boxes[1].corners[2].x, 3.0);
    EXPECT_EQ(text.text_boxes[0].corners[1].x, 4.0);

    mem_set_refusal([](SiteId site, std::size_t) { return site == 3005; });
    add_text_line_box(index, {0, 4, 0}, {3, 4, 0}, {3, 5, 0}, {0, 5, 0});
    mem_set_refusal({});
    reset_memory();
    ASSERT_EQ(text.text_box_count, 2);
    EXPECT_EQ(text.text_boxes[1].corners[2].y, 3.0);

    add_text_line_box(0, {}, {}, {}, {});  // a bad index: nothing
}

TEST_F(TextFrames, TheDiagnosisDrawsBoxFrameAndInnerCorners) {
    const std::int32_t index = framed(along_x(1, 1, 4, 2));
    draw_text_frame(index);
    const kvtest::Strokes drawn = kvtest::strokes_in(2);
    // Each outline closed, from corner 3 round to corner 3.
    const auto outline = [](double x0, double y0, double x1, double y1, int colour) {
        return kvtest::Strokes{
            {x0, y1, x0, y0, colour}, {x0, y0, x1, y0, colour}, {x1, y0, x1, y1, colour}, {x1, y1, x0, y1, colour}};
    };
    const int box = draw_colour_number(-4);
    const int frame = draw_colour_number(-7);
    const int inner = draw_colour_number(-3);
    ASSERT_NE(box, frame);
    ASSERT_NE(frame, inner);
    kvtest::Strokes want = outline(1, 1, 5, 3, box);
    for (const auto& s : outline(0.5, 0.5, 5.5, 3.5, frame)) want.push_back(s);
    for (const auto& s : outline(1, 1, 5, 3, inner)) want.push_back(s);
    EXPECT_EQ(drawn, want);

    host::reset_screen();
    show_viewports({2});
    draw_text_frame(0);
    draw_text_frame(add_entity(EntityName{{9, 9}}));  // no box, no frame
    EXPECT_TRUE(kvtest::strokes_in(2).empty());
}

}  // namespace
}  // namespace kv
