// Curve contact on small loaded drawings: lines against a quarter arc
// (touching, ending short, missing by more than the tolerance), arcs against
// arcs (outer tangency, concentric, a shared end with touching circles and
// with a kink), and the dispatch of a pair in either order.
#include "constraints/contact/curve_contact.h"

#include <cmath>

#include "foundation/settings/settings.h"
#include "tests/support/drawing/completion_fixture.h"

namespace kv::test {
namespace {

using kvtest::line;

class CurveContact : public CompletionTest {
protected:
    void SetUp() override {
        CompletionTest::SetUp();
        settings_state().active.angle_tol = 1.0;
    }
};

// A quarter arc of radius 10 about the origin, from (10,0) to (0,10).
TEST_F(CurveContact, ALineTouchesAnArcOnlyWhereItsSegmentMeetsTheArc) {
    load(kvtest::entities_drawing({arc("A", 0, 0, 10, 0, 90), line("L1", "0", 10, -20, 10, 0),
                                   line("L2", "0", 10.5, -20, 10.5, -5), line("L3", "0", 0, 10, -20, 10),
                                   line("L4", "0", -20, 10.2, 20, 10.2), line("L5", "0", 10, 30, 10, 40)}));
    const ObjectRef a = arc_at(O, 10);
    struct Case {
        const char* what;
        Vec3 from;
        int touches;
    };
    const Case cases[] = {
        {"tangent at the arc's start, sharing its end", make_vec(10, -20, 0), 1},
        {"off by 0.5: farther than the tolerance", make_vec(10.5, -20, 0), 0},
        {"tangent at the arc's end", make_vec(0, 10, 0), 1},
        {"the infinite line misses by 0.2", make_vec(-20, 10.2, 0), 0},
        {"on the tangent line, but its segment ends short of the arc", make_vec(10, 30, 0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ObjectRef l = line_from(c.from);
        ObjectRef plane;
        EXPECT_EQ(line_touches_arc(1, a, l, &plane), c.touches);
        // The line's own plane is found whatever the answer.
        EXPECT_EQ(plane.serial, side_of(l).serial);
        EXPECT_EQ(curves_touch(0, a, l), c.touches);
        EXPECT_EQ(curves_touch(0, l, a), c.touches);
    }
    EXPECT_EQ(curves_touch(0, line_from(make_vec(10, -20, 0)), line_from(make_vec(0, 10, 0))), 0);
}

TEST_F(CurveContact, ArcsTouchWhenTheirCirclesMeetOnBothArcs) {
    load(kvtest::entities_drawing({arc("A", 0, 0, 10, 0, 90),
                                   // outer tangency at (10,0): the point lies on both arcs
                                   arc("B", 20, 0, 10, 90, 270),
                                   // concentric: never touching
                                   arc("C", 0, 0, 5, 0, 90),
                                   // tangent circles, but the touching point (0,-10) lies on neither arc
                                   arc("D", 0, -20, 10, 0, 45)}));
    const ObjectRef a = arc_at(O, 10);
    EXPECT_EQ(arcs_touch(1, a, arc_at(make_vec(20, 0, 0), 10)), 1);
    EXPECT_EQ(arcs_touch(1, arc_at(make_vec(20, 0, 0), 10), a), 1);
    EXPECT_EQ(arcs_touch(1, a, arc_at(O, 5)), 0);
    EXPECT_EQ(arcs_touch(1, a, arc_at(make_vec(0, -20, 0), 10)), 0);
    EXPECT_EQ(curves_touch(0, a, arc_at(make_vec(20, 0, 0), 10)), 1);
}

// Two arcs of radius 10 sharing the end point (10,0), the second centred at
// (19.6, 2.8), off the line through that point: the centres lie sqrt(392)
// apart, so the circles miss touching by 0.201, about 1 percent of the
// radii's sum, a kink of atan(0.201 / 10), about 1.15 degrees. Refused with
// an angle tolerance of 1, accepted with 2.
TEST_F(CurveContact, ASharedEndWithAKinkIsRefusedUnlessTheAngleToleranceIsWide) {
    const double cx = 19.6, cy = 2.8;
    const double start = std::atan2(-cy, 10.0 - cx) * kDegreesPerRadian + 360.0;
    load(kvtest::entities_drawing({arc("A", 0, 0, 10, 0, 90), arc("B", cx, cy, 10, start, 270)}));
    const ObjectRef a = arc_at(O, 10);
    const ObjectRef b = arc_at(make_vec(cx, cy, 0), 10);
    ObjectRef a1, a2, b1, b2;
    ASSERT_EQ(arc_end_points(a, &a1, &a2), 1);
    ASSERT_EQ(arc_end_points(b, &b1, &b2), 1);
    ASSERT_EQ(a1.serial, b1.serial) << "the arcs share their end point";
    settings_state().active.angle_tol = 1.0;
    EXPECT_EQ(arcs_touch(1, a, b), 0);
    settings_state().active.angle_tol = 2.0;
    EXPECT_EQ(arcs_touch(1, a, b), 1);
}

}  // namespace
}  // namespace kv::test
