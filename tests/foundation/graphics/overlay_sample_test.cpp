// A labelled overlay over the sample bracket, written through the host's
// screen as SVG: the picture of the overlay in the README. With
// KV_WRITE_SAMPLES set to a folder, the picture is also written there as
// overlay.svg.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "foundation/geometry/arcs.h"
#include "tests/support/foundation/overlay_fixture.h"
#include "tests/support/temp_dir.h"

namespace kv {
namespace {

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// What a change of the bracket's width shows: the hole's centre marks, the
// three steps of the change with their labels, and labels of the values.
void draw_bracket_overlay() {
    set_draw_colour(highlight_colour());
    const ArcRecord hole = arc_from_angles({55, 25, 0}, {1, 0, 0}, {0, 1, 0}, 8.0, 8.0, 0.0, 360.0);
    draw_arc(hole);
    set_draw_colour(geometry_colour());
    draw_arrow_marks(hole);
    for (int i = 0; i < 3; ++i) draw_step_label(i, 3, {84, 12.0 + 12.0 * i, 0}, {14, 0, 0});
    set_draw_colour(rubber_band_colour());
    draw_text_centred(0, {55, 37, 0}, "$c16");
    draw_text_centred(0, {40, -18, 0}, "WIDTH 80");
    draw_text_centred(0, {68, 56, 0}, "R5 90d");
    set_draw_colour(-5);
    draw_text({-8, 56, 0}, "STEP 1/3");
}

using OverlaySample = kvtest::OverlayTest;

TEST_F(OverlaySample, LabelledOverlayOverTheBracket) {
    open_drawing(read_text(std::string(KV_SOURCE_DIR) + "/samples/bracket.dxf"));
    host::ViewportConfig view;
    view.centre = {44, 20, 0};
    view.height = 90;
    host::set_tiled_viewports({view}, 640, 480);
    set_default_colours(0);  // the dark scheme
    apply_colours();
    set_marker_scale(view_scale());

    draw_bracket_overlay();

    kvtest::TempDir dir;
    std::string error;
    const std::string path = (dir.path() / "overlay.svg").string();
    ASSERT_TRUE(host::write_screen_svg(path, error)) << error;
    const std::string svg = read_text(path);
    // Every label brings its box of background lines along.
    EXPECT_GT(host::temporary_vectors(2).size(), 300u);
    EXPECT_NE(svg.find("<line"), std::string::npos);
    if (const char* folder = std::getenv("KV_WRITE_SAMPLES")) {
        ASSERT_TRUE(host::write_screen_svg(std::string(folder) + "/overlay.svg", error)) << error;
    }
}

}  // namespace
}  // namespace kv
