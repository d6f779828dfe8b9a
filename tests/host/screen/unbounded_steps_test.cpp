// Curves whose numbers would make a stepping loop run without end: an arc
// or ellipse whose start angle is so large that adding a turn no longer
// changes it (the F13 drawing: ARC with group 50 = 1e20), a hatch arc edge
// of the same kind, and hatch pattern lines far from their base point. Each
// is drawn, bounded, with finite points.
#include "host/screen/entity_vectors.h"
#include "host/screen/hatch_boundary.h"

#include "tiny_dxf.h"

#include <gtest/gtest.h>

#include <cmath>

namespace host {
namespace {

using kvtest::dxf_of;

WorldPicture picture_of(const std::string& entity) {
    auto result = Database::load(dxf_of({entity}));
    EXPECT_TRUE(result.db) << result.error;
    if (!result.db) return {};
    return draw_drawing(*result.db, false);
}

// Every vector finite and within `reach` of the origin; how many there are.
std::size_t bounded_vectors(const WorldPicture& pic, double reach) {
    for (const WorldVector& v : pic.vectors) {
        for (const Vec3& p : {v.from, v.to}) {
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            EXPECT_LE(std::hypot(p.x, p.y), reach + 1e-9);
        }
    }
    return pic.vectors.size();
}

TEST(UnboundedSteps, ArcEllipseAndHatchArcWithHugeStartAngles) {
    // F13's drawing: radius 4, start 1e20 degrees, end 0.
    const WorldPicture arc = picture_of("0\nARC\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n40\n4.0\n50\n1e20\n51\n0.0\n");
    const std::size_t n = bounded_vectors(arc, 4.0);
    EXPECT_GE(n, 2u);
    EXPECT_LE(n, 72u);
    // Its points lie on the circle, spread along the arc (not all one point).
    ASSERT_FALSE(arc.vectors.empty());
    EXPECT_NEAR(std::hypot(arc.vectors.front().from.x, arc.vectors.front().from.y), 4.0, 1e-9);
    EXPECT_GT(std::hypot(arc.vectors.front().to.x - arc.vectors.front().from.x,
                         arc.vectors.front().to.y - arc.vectors.front().from.y),
              0.0);

    const WorldPicture ellipse = picture_of(
        "0\nELLIPSE\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n3.0\n21\n0.0\n31\n0.0\n40\n0.5\n41\n1e20\n42\n0.0\n");
    EXPECT_GE(bounded_vectors(ellipse, 3.0), 2u);

    // A hatch whose boundary is a half circle closed by a line, the arc edge
    // starting at 1e20 degrees.
    const WorldPicture hatch = picture_of(
        "0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n1\n93\n2\n"
        "72\n1\n10\n-5\n20\n0\n11\n5\n21\n0\n"
        "72\n2\n10\n0\n20\n0\n40\n5\n50\n1e20\n51\n180\n73\n1\n97\n0\n75\n0\n76\n1\n98\n0\n");
    ASSERT_EQ(hatch.fills.size(), 1u);
    for (const Vec3& p : hatch.fills[0].points) EXPECT_LE(std::hypot(p.x, p.y), 5.0 + 1e-9);
}

HatchBoundary far_square(double x, double y, double side) {
    HatchBoundary h;
    h.rings.push_back({{x, y, 0}, {x + side, y, 0}, {x + side, y + side, 0}, {x, y + side, 0}});
    return h;
}

TEST(UnboundedSteps, PatternLinesFarFromTheirBase) {
    // Dashes of 2 with gaps of 2 on horizontal lines a unit apart, the area
    // 1e17 along the lines from their base: one period no longer moves a
    // position there, so the line inside is drawn solid.
    HatchBoundary dashes = far_square(1e17, 0.25, 64.0);
    dashes.pattern.push_back({0.0, {0, 0, 0}, {0, 1, 0}, {2.0, -2.0}});
    const auto strokes = pattern_strokes(dashes);
    ASSERT_FALSE(strokes.empty());
    EXPECT_LE(strokes.size(), 64u);
    for (const auto& [a, b] : strokes) EXPECT_TRUE(std::isfinite(a.x) && std::isfinite(b.x));

    // Lines 1e-5 apart, the area 1e15 across them from their base: line
    // numbers past what an integer holds are not drawn at all.
    HatchBoundary lines = far_square(0.0, 1e15, 0.01);
    lines.pattern.push_back({0.0, {0, 0, 0}, {0, 1e-5, 0}, {}});
    EXPECT_TRUE(pattern_strokes(lines).empty());
}

}  // namespace
}  // namespace host
