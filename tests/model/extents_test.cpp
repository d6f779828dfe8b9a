// Extents of model objects: boxes grown by points, segments, arcs and
// curves in the frames of the part origin; the three prefilter tests, which
// may let far pairs through but must never reject a near one; and the
// proximity of a segment of any length to an axis.
#include <gtest/gtest.h>

#include <random>

#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "foundation/runtime/options_timing.h"
#include "model/extents.h"
#include "model/objects/arc_objects.h"
#include "model/objects/line_objects.h"
#include "model/objects/plane_objects.h"
#include "tests/support/model/model_fixture.h"

namespace kv::test {
namespace {

constexpr int kOption = 1;
constexpr double kTol = 1e-3;

class ExtentsTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        init_load_model();
        active_tolerances() = ActiveTolerances{1e-5, kTol, 0.0175};
        set_extent_frames(Axis{{0, 0, 0}, {1, 0, 0}}, Axis{{0, 0, 0}, {0, 1, 0}}, Axis{{0, 0, 0}, {0, 0, 1}});
        set_option(kOption, 1);
    }
    static std::array<double, 4> box(ObjectRef o) {
        const RegistryEntry* e = registry_entry(find_object_slot(o));
        EXPECT_EQ(e->extents_valid, 1);
        return {e->extents[0], e->extents[1], e->extents[2], e->extents[3]};
    }
};

TEST_F(ExtentsTest, BoxesAreOnlyAsLargeAsTheGeometryGiven) {
    const ObjectRef line = make_object(ModelType::LINE);
    widen_extents_by_segment(line, Vec3{0, 0, 0}, Vec3{10, 0, 0});
    EXPECT_EQ(box(line), (std::array<double, 4>{0, 10, 0, 0}));

    const ObjectRef circle = make_object(ModelType::ARC);
    widen_extents_by_arc(circle, arc_from_circle(Vec3{0, 0, 0}, Vec3{0, 0, 1}, 5));
    EXPECT_EQ(box(circle), (std::array<double, 4>{-5, 5, -5, 5}));

    const ObjectRef quarter = make_object(ModelType::ARC);
    widen_extents_by_arc(quarter, arc_through_three_points(
                                      Vec3{5, 0, 0}, Vec3{5 / std::sqrt(2.0), 5 / std::sqrt(2.0), 0}, Vec3{0, 5, 0}));
    const auto q = box(quarter);
    EXPECT_NEAR(q[0], 0, 1e-12);
    EXPECT_NEAR(q[1], 5, 1e-12);
    EXPECT_NEAR(q[2], 0, 1e-12);
    EXPECT_NEAR(q[3], 5, 1e-12);

    // Nothing to widen by: a segment of no length, a circle of radius 0.
    const ObjectRef empty = make_object(ModelType::LINE);
    widen_extents_by_segment(empty, Vec3{1, 1, 0}, Vec3{0, 0, 0});
    widen_extents_by_arc(empty, arc_from_circle(Vec3{0, 0, 0}, Vec3{0, 0, 1}, 0));
    EXPECT_EQ(registry_entry(find_object_slot(empty))->extents_valid, 0);

    // Objects built before the frames are set get no box.
    reset_extent_prefilter();
    const ObjectRef late = make_object(ModelType::LINE);
    widen_extents_by_segment(late, Vec3{0, 0, 0}, Vec3{1, 0, 0});
    EXPECT_EQ(registry_entry(find_object_slot(late))->extents_valid, 0);
}

TEST_F(ExtentsTest, LinesAndCircleItemsGetTheirBoxWhenMade) {
    create_model("part", 150);
    EXPECT_EQ(box(create_line(1, LineValue{{0, 0, 0}, {10, 0, 0}})), (std::array<double, 4>{0, 10, 0, 0}));
    EXPECT_EQ(box(create_circle_item(1, arc_from_circle(Vec3{1, 1, 0}, Vec3{0, 0, 1}, 2))),
              (std::array<double, 4>{-1, 3, -1, 3}));
}

TEST_F(ExtentsTest, TestsAnswerYesWhileTheirOptionIsOff) {
    const ObjectRef boxless = make_object(ModelType::POINT);
    EXPECT_EQ(extents_contain_point(kOption, boxless, Vec3{0, 0, 0}), 0) << "no box: rejected";
    set_option(kOption, 0);
    EXPECT_EQ(extents_contain_point(kOption, boxless, Vec3{0, 0, 0}), 1);
    EXPECT_EQ(plane_meets_extents(kOption, boxless, ObjectRef{1, 999, 0, 0, 0}), 1);
}

TEST_F(ExtentsTest, PlanesAndBoxesAgainstABox) {
    const ObjectRef line = make_object(ModelType::LINE);
    widen_extents_by_segment(line, Vec3{0, 0, 0}, Vec3{10, 0, 0});
    EXPECT_EQ(line_meets_extents(kOption, line, Vec3{5, 7, 0}, Vec3{2, 0, 0}), 1) << "x = 5 crosses the box";
    EXPECT_EQ(line_meets_extents(kOption, line, Vec3{11, 7, 0}, Vec3{1, 0, 0}), 0);
    EXPECT_EQ(line_meets_extents(kOption, line, Vec3{3, 0.5 * kTol, 0}, Vec3{0, 1, 0}), 1);
    EXPECT_EQ(line_meets_extents(kOption, line, Vec3{3, 2 * kTol, 0}, Vec3{0, 1, 0}), 0);
    EXPECT_EQ(line_meets_extents(kOption, line, Vec3{50, 50, 0}, Vec3{1, 1, 0}), 1) << "oblique planes are not tested";

    const ObjectRef plane = create_plane(1, make_axis(Vec3{20, 0, 0}, Vec3{1, 0, 0}));
    EXPECT_EQ(plane_meets_extents(kOption, line, plane), 0);

    const ObjectRef other = make_object(ModelType::LINE);
    widen_extents_by_segment(other, Vec3{10 + 1.5 * kTol, 0, 0}, Vec3{5, 0, 0});
    EXPECT_EQ(plane_meets_extents(kOption, line, other), 1) << "apart by less than twice the tolerance";
    const ObjectRef far = make_object(ModelType::LINE);
    widen_extents_by_segment(far, Vec3{10 + 3 * kTol, 0, 0}, Vec3{5, 0, 0});
    EXPECT_EQ(plane_meets_extents(kOption, line, far), 0);
    EXPECT_EQ(plane_meets_extents(kOption, line, ObjectRef{1, 999, 0, 0, 0}), 0) << "unregistered";
}

// The prefilter over random segments and arcs, against exact distances: a
// point on or within tolerance of the object is never rejected, and a point
// far beyond the object's size always is.
TEST_F(ExtentsTest, ThePrefilterNeverRejectsANearPoint) {
    std::mt19937 random(20261214);
    std::uniform_real_distribution<double> coordinate(-100, 100);
    std::uniform_real_distribution<double> unit(0, 1);
    auto any_point = [&] { return Vec3{coordinate(random), coordinate(random), 0}; };
    for (int trial = 0; trial < 400; ++trial) {
        const ObjectRef o = make_object(trial % 2 == 0 ? ModelType::LINE : ModelType::ARC);
        std::function<Vec3(double)> along;
        double size = 0;
        if (trial % 2 == 0) {
            const Vec3 a = any_point();
            const Vec3 d = vec_sub(any_point(), a);
            widen_extents_by_segment(o, a, d);
            along = [=](double t) { return vec_add(a, vec_scale(d, t)); };
            size = vec_length(d);
        } else {
            const Vec3 p1 = any_point(), p2 = any_point(), p3 = any_point();
            const ArcRecord arc = arc_through_three_points(p1, p2, p3);
            if (arc.radius1 <= 0 || arc.radius1 > 1e4) continue;
            widen_extents_by_arc(o, arc);
            // A point of the circle is on the arc when it lies on the middle
            // point's side of the chord from start to end.
            const Vec3 chord = vec_sub(arc.end, arc.start);
            auto side = [=](Vec3 p) { return chord.x * (p.y - arc.start.y) - chord.y * (p.x - arc.start.x); };
            const double mid_side = side(arc.mid);
            along = [=, &random](double) {
                for (;;) {
                    const double angle = 2 * M_PI * std::uniform_real_distribution<double>(0, 1)(random);
                    const Vec3 p{arc.centre.x + arc.radius1 * std::cos(angle),
                                 arc.centre.y + arc.radius1 * std::sin(angle), 0};
                    if (side(p) * mid_side >= 0) return p;
                }
            };
            size = 2 * arc.radius1;
        }
        for (int k = 0; k < 20; ++k) {
            const Vec3 on = along(unit(random));
            const Vec3 near{on.x + 0.5 * kTol * (unit(random) - 0.5), on.y + 0.5 * kTol * (unit(random) - 0.5), 0};
            ASSERT_EQ(extents_contain_point(kOption, o, near), 1) << "trial " << trial << " rejected a point on it";
            const Vec3 far{on.x + (size + 1) * 2, on.y, 0};
            ASSERT_EQ(extents_contain_point(kOption, o, far), 0) << "trial " << trial;
        }
    }
}

TEST_F(ExtentsTest, SegmentProximityToAnAxisForSegmentsOfAnyLength) {
    const Axis z_axis{{0, 0, 0}, {0, 0, 1}};
    Vec3 out{};
    // A long segment that passes the axis at distance 0.5 in its middle.
    EXPECT_EQ(segment_axis_proximity(Vec3{-1000, 0.5, 0}, Vec3{1000, 0.5, 0}, 0.6, z_axis, &out), 1);
    EXPECT_NEAR(out.x, 0, 1e-9);
    EXPECT_NEAR(out.y, 0.5, 1e-9);
    EXPECT_EQ(segment_axis_proximity(Vec3{-1000, 0.5, 0}, Vec3{1000, 0.5, 0}, 0.4, z_axis, &out), 0);
    // A short one passes just the same.
    EXPECT_EQ(segment_axis_proximity(Vec3{-0.01, 0.5, 0}, Vec3{0.01, 0.5, 0}, 0.6, z_axis, &out), 1);
    // Near the axis line but not beside the segment.
    EXPECT_EQ(segment_axis_proximity(Vec3{3, 0.5, 0}, Vec3{5, 0.5, 0}, 0.6, z_axis, &out), 0);
    // A segment of no length exactly at the distance, and its foot.
    EXPECT_EQ(segment_axis_proximity(Vec3{0, 2, 7}, Vec3{0, 2, 7}, 2.0, z_axis, &out), 1);
    EXPECT_NEAR(out.z, 7, 1e-12);
    EXPECT_NEAR(out.y, 0, 1e-12);
    // An end point within reach is enough.
    EXPECT_EQ(segment_axis_proximity(Vec3{0.1, 0, 0}, Vec3{50, 50, 0}, 0.2, z_axis, &out), 1);
}

}  // namespace
}  // namespace kv::test
