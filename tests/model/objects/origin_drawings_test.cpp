// The overlay's drawings of model objects, read back from the host's screen:
// the part-origin marker with its two hatched quadrants, the axes of the
// second origin, and a plane's normal.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/graphics/stroke_font.h"
#include "foundation/graphics/temporary_graphics.h"
#include "host/screen/screen.h"
#include "host_drawing_fixture.h"
#include "model/objects/origin_drawings.h"
#include "model/objects/plane_chains.h"

namespace kv::test {
namespace {

class OriginDrawings : public HostDrawingTest {
protected:
    OriginDrawings() : HostDrawingTest("OriginDrawings") {}
    void SetUp() override {
        HostDrawingTest::SetUp();
        host::reset_screen();
        host::ViewportConfig vp;
        vp.id = 2;
        vp.height = 10;
        host::set_tiled_viewports({vp}, 100, 100);
        reset_temp_graphics();
        set_view_directions(Z);
    }
    void TearDown() override {
        reset_temp_graphics();
        HostDrawingTest::TearDown();
        host::reset_screen();
    }
    static std::vector<host::WorldVector> strokes() { return host::temporary_vectors(2); }
};

TEST_F(OriginDrawings, TheOriginMarkerIsACircleWithTwoHatchedQuadrants) {
    clear_part_origins();
    draw_origins();
    const auto all = strokes();
    ASSERT_EQ(all.size(), 22u) << "8 hatch strokes, 2 diameters, 12 sides";
    int hatch_in_first = 0, hatch_in_third = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const auto& s = all[i];
        const double mx = (s.from.x + s.to.x) / 2, my = (s.from.y + s.to.y) / 2;
        EXPECT_GT(mx * my, 0.0) << "stroke " << i << " hatches a quadrant where x and y share their sign";
        (mx > 0 ? hatch_in_first : hatch_in_third)++;
    }
    EXPECT_EQ(hatch_in_first, 4);
    EXPECT_EQ(hatch_in_third, 4);
    EXPECT_NEAR(all[8].from.x, 1.0, 1e-9);
    EXPECT_NEAR(all[8].to.x, -1.0, 1e-9);
    for (const auto& s : all) {
        EXPECT_LE(std::hypot(s.from.x, s.from.y), 1.0 + 1e-9);
        EXPECT_EQ(s.colour, all[0].colour) << "one colour, the part origin's";
    }
}

TEST_F(OriginDrawings, TheSecondOriginShowsTheUcsAxesAndPlanesTheirNormal) {
    draw_part_axes();
    EXPECT_TRUE(strokes().empty()) << "no second origin, no axes";

    const ObjectRef corner = point_at(Vec3{2, 3, 0});
    set_second_origin(corner, plane_at(O, X), plane_at(O, Y), plane_at(O, Z));
    draw_part_axes();
    const auto all = strokes();
    ASSERT_GE(all.size(), 3u);
    EXPECT_NEAR(all[0].to.x, 3.0, 1e-9) << "X axis one unit long";
    bool y_axis = false;
    for (const auto& s : all) y_axis = y_axis || (std::fabs(s.from.x - 2) < 1e-9 && std::fabs(s.to.y - 4) < 1e-9);
    EXPECT_TRUE(y_axis);

    host::reset_screen();
    host::ViewportConfig vp;
    vp.id = 2;
    vp.height = 10;
    host::set_tiled_viewports({vp}, 100, 100);
    draw_plane_normal(Vec3{1, 1, 0}, point_at(O));
    EXPECT_TRUE(strokes().empty()) << "only a plane has a normal to draw";
    draw_plane_normal(Vec3{1, 1, 0}, plane_at(O, Vec3{0, 4, 0}));
    const auto normal = strokes();
    ASSERT_EQ(normal.size(), 1u);
    EXPECT_NEAR(normal[0].to.y, 1.5, 1e-9);
}

// Zoomed out so far that a text is many drawing units high, the axes grow
// with the text: each letter stands clear of the origin, where all three lay,
// and Z, seen end on in a plan view, goes beside the origin, not onto it.
TEST_F(OriginDrawings, AxisLettersStandApartAtAnyZoom) {
    set_marker_scale(20.0);
    double cell = 0.0, height = 0.0;
    text_height(cell, height);
    ASSERT_GT(height, 1.0) << "a text taller than the one-unit axes";
    const Vec3 corner{2, 3, 0};
    set_second_origin(point_at(corner), plane_at(O, X), plane_at(O, Y), plane_at(O, Z));
    draw_part_axes();
    const auto all = strokes();
    ASSERT_FALSE(all.empty());
    EXPECT_NEAR(all[0].to.x - corner.x, 3.0 * height, 1e-9) << "the X axis three text heights long";
    // Every stroke of a letter lies more than half a text height from the
    // origin; the axes themselves start there.
    for (const auto& s : all) {
        const bool axis = std::hypot(s.from.x - corner.x, s.from.y - corner.y) < 1e-9;
        if (axis) continue;
        for (const auto& end : {s.from, s.to}) {
            EXPECT_GT(std::hypot(end.x - corner.x, end.y - corner.y), 0.5 * height)
                << "a letter's stroke at " << end.x << "," << end.y;
        }
    }
}

}  // namespace
}  // namespace kv::test
