// Temporary graphics: the DrawColour mapping, viewport selection and the
// repetition of drawing in every recorded viewport, and the vector lists of
// crosses, polygons, arcs, arrow marks and step labels as the host's screen
// holds them.
#include "foundation/graphics/temporary_graphics.h"
#include "foundation/colours/colours.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/core/run_flags.h"
#include "foundation/geometry/arcs.h"
#include "tests/support/foundation/overlay_fixture.h"

namespace kv {
namespace {

using namespace kvtest;

// Draws crosses, polygons, arcs, arrow marks and step labels, then compares the strokes left in
// the host's temporary vector lists with strokes worked out by hand. The drawing calls share the
// state behind temp_graphics(): the colour, the pen, the marker sizes and the recorded viewport
// list. That list must be recorded before a viewport can be selected, and releasing it empties it
// again. Where one test draws several times, a redraw in between usually empties the lists, so
// that the next comparison sees only the new strokes.
TEST(DrawColour, NamedCodesAndNumbers) {
    struct Case {
        std::int32_t code, colour;
    };
    // Codes -1 and -99 both give 0, and -2 to -16 give the colours listed. Codes -17 and -50 only
    // lose their sign, while zero and positive numbers come through unchanged.
    const Case cases[] = {{-1, 0},  {-99, 0},  {-2, 7},   {-3, 1},    {-4, 3},  {-5, 5},    {-6, 6},    {-7, 2},
                          {-8, 42}, {-9, 30},  {-10, 80}, {-11, 182}, {-12, 4}, {-13, 22},  {-14, 211}, {-15, 62},
                          {-16, 9}, {-17, 17}, {-50, 50}, {0, 0},     {1, 1},   {132, 132}, {255, 255}};
    for (const auto& c : cases) {
        EXPECT_EQ(draw_colour_number(c.code), c.colour) << c.code;
        set_draw_colour(c.code);
        EXPECT_EQ(temp_graphics().draw_colour, c.colour) << c.code;
    }
    // This test has no fixture, so the last colour set in the loop would otherwise stay in the
    // shared state for whatever runs next.
    reset_temp_graphics();
}

TEST_F(OverlayTest, CrossAndVectorFollowTheMarkerScale) {
    settings_state().text_size = 0.2;
    // The text size becomes 0.2 × 2 = 0.4 and the cross reaches half of that, 0.2, to each side. A
    // cross at (5, 5) therefore runs from 5.2 to 4.8 on both axes.
    set_marker_scale(2.0);
    EXPECT_DOUBLE_EQ(temp_graphics().text_size, 0.4);
    EXPECT_DOUBLE_EQ(temp_graphics().cross_half_size, 0.2);
    EXPECT_DOUBLE_EQ(temp_graphics().marker_size, 0.5);  // 2 × PART_ORIGIN_SIZE 0.25

    set_draw_colour(-3);
    draw_cross({5, 5, 0});
    // The second argument is an offset, not an end point: (1, 1) plus (2, 3) ends the stroke at
    // (3, 4).
    draw_vector({1, 1, 0}, {2, 3, 0});
    EXPECT_EQ(strokes_in(2), (Strokes{{5.2, 5, 4.8, 5, 1}, {5, 5.2, 5, 4.8, 1}, {1, 1, 3, 4, 1}}));
}

TEST_F(OverlayTest, PolygonsOfBothKindsAndTheirRefusals) {
    const Vec3 triangle[3] = {{1, 1, 0}, {4, 1, 0}, {4, 3, 0}};
    draw_polygon(0, 3, triangle);
    // The closing edge comes first, from the last corner back to the first, and then the other
    // edges follow in order.
    EXPECT_EQ(strokes_in(2), (Strokes{{4, 3, 1, 1, 0}, {1, 1, 4, 1, 0}, {4, 1, 4, 3, 0}}));

    host::redraw_all();
    // Both calls are refused without a stroke: kind 0 with two points, and kind 1 with three,
    // although three are enough for kind 0.
    draw_polygon(0, 2, triangle);
    draw_polygon(1, 3, triangle);
    EXPECT_TRUE(strokes_in(2).empty());

    // Kind 1 draws ten lines from the third point to places along the edge between the first two.
    // The edge is 10 long, so they end at x = 0, 1, ... 9 and leave out the far corner. The fourth
    // point is set far away to show that it adds nothing to the strokes.
    const Vec3 fan[4] = {{0, 0, 0}, {10, 0, 0}, {5, 5, 0}, {99, 99, 0}};
    draw_polygon(1, 4, fan);
    Strokes expected;
    for (int j = 0; j < 10; ++j) expected.push_back({5, 5, static_cast<double>(j), 0, 0});
    EXPECT_EQ(strokes_in(2), expected);
}

TEST_F(OverlayTest, ArcIsThirtySixChordsFromItsStartToItsEnd) {
    // A quarter of radius 2 about (5, 5) runs from (7, 5) to (5, 7). With 36 chords each one spans
    // 90 / 36 = 2.5 degrees.
    const ArcRecord quarter = arc_from_angles({5, 5, 0}, {1, 0, 0}, {0, 1, 0}, 2.0, 2.0, 0.0, 90.0);
    set_draw_colour(-4);
    draw_arc(quarter);
    const Strokes drawn = strokes_in(2);
    ASSERT_EQ(drawn.size(), 36u);
    EXPECT_NEAR(drawn.front().x0, 7.0, 1e-12);
    EXPECT_NEAR(drawn.front().y0, 5.0, 1e-12);
    EXPECT_NEAR(drawn.back().x1, 5.0, 1e-12);
    EXPECT_NEAR(drawn.back().y1, 7.0, 1e-12);
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].colour, 3);
        EXPECT_NEAR(std::hypot(drawn[i].x1 - 5.0, drawn[i].y1 - 5.0), 2.0, 1e-12);
        if (i > 0) {
            // Compared exactly, without a tolerance: each chord has to start at the very x value
            // where the one before it ended.
            EXPECT_EQ(drawn[i].x0, drawn[i - 1].x1);  // a connected chain
        }
    }
    EXPECT_DOUBLE_EQ(temp_graphics().pen.x, 0.0);  // the pen is not moved
}

TEST_F(OverlayTest, ArrowMarksAddCentreLinesOnlyToAFullCircle) {
    const ArcRecord circle = arc_from_angles({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10.0, 10.0, 0.0, 360.0);
    const ArcRecord arc = arc_from_angles({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10.0, 10.0, 0.0, 90.0);
    const Strokes marks{{0.9, 0, -0.9, 0, 0}, {0, 0.9, 0, -0.9, 0}};
    draw_arrow_marks(arc);
    EXPECT_EQ(strokes_in(2), marks);

    host::redraw_all();
    draw_arrow_marks(circle);
    // The full circle keeps the two centre marks and gains four lines after them. With a half mark
    // of 0.9 and a radius of 10, each line starts at 1.8, two half marks out, and ends at 10.9,
    // one half mark beyond the circle.
    Strokes expected = marks;
    expected.insert(expected.end(),
                    {{1.8, 0, 10.9, 0, 0}, {-1.8, 0, -10.9, 0, 0}, {0, 1.8, 0, 10.9, 0}, {0, -1.8, 0, -10.9, 0}});
    EXPECT_EQ(strokes_in(2), expected);
}

TEST_F(OverlayTest, StepLabelInThePartOriginColour) {
    set_text_height(0.4);
    set_viewsize(9.0);
    // What remains without a label is the step's vector, from (5, 5) to (6, 5), and a cross at its
    // start.
    draw_step_label(0, 1, {5, 5, 0}, {1, 0, 0});  // a single step has no label
    // Before the colour file is loaded the part-origin colour is code -7: yellow.
    EXPECT_EQ(strokes_in(2), (Strokes{{5, 5, 6, 5, 2}, {5.2, 5, 4.8, 5, 2}, {5, 5.2, 5, 4.8, 2}}));

    host::redraw_all();
    // The step index counts from 0, so index 1 of 3 is labelled "2/3".
    draw_step_label(1, 3, {5, 5, 0}, {1, 0, 0});
    const Strokes drawn = strokes_in(2);
    // The first three strokes are the vector and the cross, which have the label's colour too and
    // so must be cut off by position. The colour filter then removes the background lines of the
    // text.
    const Strokes label = strokes_of_colour(Strokes(drawn.begin() + 3, drawn.end()), 2);
    // "2/3" with h = 0.4, c = 0.3, a = 0.42 from p − (0.15 + 0.25, 0.2 + 0.25): its
    // first cell starts at that column (no first-cell centring) and h/2 lower.
    const double x = 5 - 0.4, y = 5 - 0.45 - 0.2;
    // A glyph is laid out on a grid of four steps each way: 0.3 / 4 = 0.075 across and 0.4 / 4 =
    // 0.1 up. The advance from cell to cell is 0.42.
    const double col = 0.075, row = 0.1, a = 0.42;
    Strokes expected{
        {x, y + 4 * row, x + 4 * col, y + 4 * row, 2},  // 2
        {x + 4 * col, y + 4 * row, x + 4 * col, y + 2 * row, 2},
        {x + 4 * col, y + 2 * row, x, y + 2 * row, 2},
        {x, y + 2 * row, x, y, 2},
        {x, y, x + 4 * col, y, 2},
        {x + a, y, x + a + 4 * col, y + 4 * row, 2},                    // /
        {x + 2 * a, y + 4 * row, x + 2 * a + 4 * col, y + 4 * row, 2},  // 3
        {x + 2 * a + 4 * col, y + 4 * row, x + 2 * a + 4 * col, y + 2 * row, 2},
        {x + 2 * a + 4 * col, y + 2 * row, x + 2 * a + 4 * col, y, 2},
        {x + 2 * a + 4 * col, y, x + 2 * a, y, 2},
        {x + 2 * a + 4 * col, y + 2 * row, x + 2 * a + 2 * col, y + 2 * row, 2},
    };
    EXPECT_EQ(label, expected);
    EXPECT_EQ(text_state().centre_first_cell, 1);  // switched off for the label only
}

TEST_F(OverlayTest, SelectViewportInTiledModelSpace) {
    show_viewports({2, 3});
    EXPECT_EQ(select_viewport(1), 0);  // nothing recorded: nothing to switch
    record_viewports();
    ASSERT_EQ(temp_graphics().viewport_count, 2);
    // The recorded ids start at index 1, which matches the numbers that select_viewport takes.
    EXPECT_EQ(temp_graphics().viewport_ids[1], 2);
    EXPECT_EQ(temp_graphics().viewport_ids[2], 3);
    // The list is obtained and released at its own site.
    EXPECT_EQ(ads_counters().used[39], 2);
    EXPECT_EQ(ads_counters().net[39], 0);

    EXPECT_EQ(select_viewport(2), 1);
    EXPECT_EQ(cvport(), 3);
    EXPECT_EQ(select_viewport(1), 1);
    EXPECT_EQ(cvport(), 2);
    EXPECT_EQ(select_viewport(2), 1);
    // An index past the end answers 0 and also makes the first viewport current again. A loop that
    // selects 1, 2, ... until it gets 0 therefore finishes in the first viewport.
    EXPECT_EQ(select_viewport(3), 0);
    EXPECT_EQ(cvport(), 2);  // past the end the first viewport is current again
    EXPECT_EQ(select_viewport(0), 0);

    // With all viewports asked for, each drawing call repeats itself in every recorded viewport.
    // Selection then allows one pass only, since a second pass would draw everything twice.
    temp_graphics().all_viewports = 1;
    EXPECT_EQ(select_viewport(1), 1);
    EXPECT_EQ(select_viewport(2), 0);
    EXPECT_EQ(cvport(), 2);
}

TEST_F(OverlayTest, SelectViewportInPaperSpaceNeverSwitches) {
    host::ViewportConfig sheet;
    sheet.id = 1;
    host::ViewportConfig floating;
    floating.id = 2;
    floating.lower_left[0] = 1;
    floating.upper_right[0] = 5;
    host::set_paper_viewports({sheet, floating});
    ASSERT_EQ(host::sysvar_short("TILEMODE"), 0);
    record_viewports();
    ASSERT_EQ(temp_graphics().viewport_count, 2);
    // Two viewports are recorded here, yet only index 1 is accepted, and CVPORT keeps this value
    // throughout.
    const int current = cvport();
    EXPECT_EQ(select_viewport(1), 1);
    EXPECT_EQ(select_viewport(2), 0);
    EXPECT_EQ(cvport(), current);
}

TEST_F(OverlayTest, DrawingRepeatsInEveryViewportOnlyWhileAllAreAsked) {
    show_viewports({2, 3});
    record_viewports();
    move_to({0, 0, 0});
    draw_to({1, 1, 0});
    EXPECT_EQ(strokes_in(2).size(), 1u);
    EXPECT_TRUE(strokes_in(3).empty());

    temp_graphics().all_viewports = 1;
    // The pen still stands at (1, 1) from the call before, so this stroke starts there, now in
    // both viewports.
    draw_to({2, 0, 0});
    Vec3 points[3] = {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}};
    draw_polyline_points(3, points);
    const Strokes both{{1, 1, 2, 0, 0}, {0, 0, 0, 2, 0}, {0, 2, 2, 2, 0}};
    EXPECT_EQ(strokes_in(3), both);
    const Strokes first = strokes_in(2);
    // Viewport 2 also holds the stroke drawn before all viewports were asked for, so its first
    // entry is skipped.
    EXPECT_EQ(Strokes(first.begin() + 1, first.end()), both);
    EXPECT_EQ(cvport(), 2);
}

TEST_F(OverlayTest, ReleaseRedrawsEveryViewportAndForgetsThem) {
    show_viewports({2, 3});
    record_viewports();
    select_viewport(2);
    draw_vector({0, 0, 0}, {1, 1, 0});
    // The second vector goes to the other viewport, so the release has strokes to clear in both of
    // them.
    select_viewport(1);
    draw_vector({0, 0, 0}, {1, 1, 0});
    release_viewports(1);
    EXPECT_TRUE(strokes_in(2).empty());
    EXPECT_TRUE(strokes_in(3).empty());
    EXPECT_EQ(temp_graphics().viewport_count, 0);
    EXPECT_EQ(temp_graphics().previous_viewport_count, 2);
    EXPECT_EQ(temp_graphics().all_viewports, 0);
    EXPECT_EQ(cvport(), 2);
}

TEST_F(OverlayTest, RefreshPutsTheCurrentViewportFirst) {
    show_viewports({2, 3});
    record_viewports();
    // The current viewport changes after the list was recorded as 2, 3. The refresh has to notice
    // this and reorder the list to 3, 2.
    host::sysvar_set("CVPORT", host::VarValue::of_short(3));
    refresh_viewport_ids();
    EXPECT_EQ(temp_graphics().viewport_ids[1], 3);
    EXPECT_EQ(temp_graphics().viewport_ids[2], 2);
    // Getting the list and releasing it each count as one use, which makes two uses and a net
    // count of 0.
    EXPECT_EQ(ads_counters().used[38], 2);
    EXPECT_EQ(ads_counters().net[38], 0);
}

TEST_F(OverlayTest, RedrawAllOfOneTiledViewportClearsItsVectors) {
    draw_vector({0, 0, 0}, {1, 1, 0});
    redraw_all(0);
    EXPECT_TRUE(strokes_in(2).empty());
    EXPECT_EQ(temp_graphics().viewport_count, 1);  // recorded on the way
}

TEST_F(OverlayTest, PointsAreGivenInTheWorldAndDrawnInTheCurrentUcs) {
    // The UCS sits at (3, 4) with its X axis along world Y and its Y axis along world -X. The
    // vector ends at world (1, 2) + (3, 1) = (4, 3), which is (1, -1) from the UCS origin.
    // Measured along the two UCS axes that gives -1 and -1, the pen position expected below.
    host::sysvar_put("UCSORG", host::VarValue::of_point(3, 4, 0));
    host::sysvar_put("UCSXDIR", host::VarValue::of_point(0, 1, 0));
    host::sysvar_put("UCSYDIR", host::VarValue::of_point(-1, 0, 0));
    set_draw_colour(-5);
    draw_vector({1, 2, 0}, {3, 1, 0});
    EXPECT_EQ(strokes_in(2), (Strokes{{1, 2, 4, 3, 5}}));
    // The pen holds the end in UCS coordinates.
    EXPECT_NEAR(temp_graphics().pen.x, -1.0, 1e-12);
    EXPECT_NEAR(temp_graphics().pen.y, -1.0, 1e-12);
}

TEST_F(OverlayTest, OverlayDrawsTheModelsMarkersAndTheWorldAxesAtAnErrorLevel) {
    // The counters are static because the lambdas below capture nothing, and they are set to 0 by
    // hand because statics keep their values if the test is repeated in one process.
    static int origins = 0, axes = 0;
    origins = axes = 0;
    graphics_services().draw_origins = [] { ++origins; };
    graphics_services().draw_part_axes = [] { ++axes; };
    redraw_overlay();
    EXPECT_EQ(origins, 1);
    EXPECT_EQ(axes, 1);
    EXPECT_TRUE(strokes_in(2).empty());
    set_kverror_level(1);
    redraw_overlay();
    // Put back before the checks, because a failing ASSERT leaves the test at once and the level
    // would stay at 1.
    set_kverror_level(0);
    const Strokes drawn = strokes_in(2);
    ASSERT_GE(drawn.size(), 3u);
    // Each world axis from the origin, one unit long (the text has no height
    // here), each followed by its letter; WZ is seen end on.
    for (const Stroke& axis : Strokes{{0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 0}}) {
        // Searched for rather than compared by position, since the strokes of each letter lie
        // between the axes.
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), axis), drawn.end()) << axis;
    }
}

}  // namespace
}  // namespace kv
