// Points and planes that follow arcs and chains: a point at a fraction of a
// circle item, a point and a plane carried by a chain, and the point where a
// plane cuts a chain member, with its fall-back to the nearest or farthest
// cut of the whole chain.
#include <gtest/gtest.h>

#include "model/objects/curves_objects.h"
#include "model/objects/point_objects.h"
#include "model/services/drawing_services.h"
#include "model/solver_warnings.h"
#include "tests/support/model/object_fixture.h"

namespace kv::test {
namespace {

ObjectRef g_xy_plane;

class ChainPointTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        g_xy_plane = plane_at(O, Z);
        drawing_services().ucs_xy_plane = [] { return g_xy_plane; };
    }
    // A chain anchored at the origin with the given lines.
    ObjectRef chain_of(std::initializer_list<LineValue> lines) {
        anchor_ = point_at(O);
        const ObjectRef chain = create_curves(1);
        for (const LineValue& l : lines) curves_add_line(chain, l);
        define_curves_anchor(chain, anchor_);
        return chain;
    }
    static Vec3 evaluated(ObjectRef p) {
        set_value_valid(p, 0);
        return eval_point(p);
    }
    static PlaneValue evaluated_plane(ObjectRef p) {
        set_value_valid(p, 0);
        return eval_plane(p);
    }
    static void move(ObjectRef p, Vec3 to) { set_point(&p, &to); }
    ObjectRef anchor_;
};

TEST_F(ChainPointTest, APointOnACircleItemKeepsItsPlace) {
    // An open quarter arc: the point keeps its fraction of the sweep.
    ObjectRef quarter = make_object(ModelType::ARC);
    const ArcRecord small =
        arc_through_three_points(Vec3{2, 0, 0}, Vec3{std::sqrt(2.0), std::sqrt(2.0), 0}, Vec3{0, 2, 0});
    add_arc(&quarter, &small);
    const ObjectRef on_arc = point_at(Vec3{std::sqrt(2.0), std::sqrt(2.0), 0});
    define_point_on_arc(on_arc, quarter);
    ObjectRef key = quarter;
    const ArcRecord big =
        arc_through_three_points(Vec3{4, 0, 0}, Vec3{std::sqrt(8.0), std::sqrt(8.0), 0}, Vec3{0, 4, 0});
    set_arc(&key, &big);
    expect_near(Vec3{std::sqrt(8.0), std::sqrt(8.0), 0}, evaluated(on_arc));

    // A whole circle: a point at fraction 0 keeps its angle about the centre.
    ObjectRef circle = make_object(ModelType::ARC);
    const ArcRecord c2 = arc_from_circle(O, Z, 2);
    add_arc(&circle, &c2);
    const ObjectRef at_zero = point_at(c2.ref0);
    define_point_on_arc(at_zero, circle);
    ASSERT_EQ(get_point_scalar(1, at_zero), 0.0);
    key = circle;
    const ArcRecord c3 = arc_from_circle(Vec3{1, 1, 0}, Z, 3);
    set_arc(&key, &c3);
    const Vec3 got = evaluated(at_zero);
    expect_near(Vec3{1, 1, 0}, vec_sub(got, vec_scale(vec_normalize(vec_sub(c2.ref0, O)), 3)));
}

TEST_F(ChainPointTest, APointAndAPlaneCarriedByAChain) {
    const ObjectRef chain = chain_of({LineValue{{1, 0, 0}, {1, 0, 0}}});
    const ObjectRef carried = point_at(Vec3{2, 2, 0});
    define_point_on_curves(carried, chain);
    define_point_on_curves(anchor_, chain);
    EXPECT_EQ(object_construction(anchor_), CONSTRUCTION_UNDEFINED) << "the anchor is not carried by its own chain";
    const ObjectRef plane = plane_at(Vec3{0, 2, 0}, Y);
    define_carried_plane(plane, chain);
    save_all_geometry(1);

    move(anchor_, Vec3{5, 3, 0});
    expect_near(Vec3{7, 5, 0}, evaluated(carried));
    const PlaneValue p = evaluated_plane(plane);
    expect_near(Y, p.direction);
    EXPECT_NEAR(p.point.y, 5.0, 1e-12) << "the plane keeps its distance from the anchor";
}

TEST_F(ChainPointTest, ACutFallsBackToTheExtremeCutOfTheChain) {
    // Two parallel members; the cutting plane x = 1 cuts both.
    const ObjectRef chain = chain_of({LineValue{{0, 0, 0}, {2, 0, 0}}, LineValue{{0, 5, 0}, {10, 0, 0}}});
    const ObjectRef cutting = plane_at(Vec3{1, 0, 0}, X);
    const ObjectRef cut = point_at(Vec3{1, 0, 0});
    define_point_chain_cut(cut, cutting, chain, 1);
    EXPECT_EQ(get_point_scalar(2, cut), 1.0) << "the nearest of the two cuts";
    save_all_geometry(1);

    const PlaneValue x3 = make_axis(Vec3{3, 0, 0}, X);
    ObjectRef key = cutting;
    set_plane(&key, &x3);
    set_value_valid(cutting, 1);
    // Member 1 is no longer cut: the other member's cut stands in.
    expect_near(Vec3{3, 5, 0}, evaluated(cut));
    EXPECT_EQ(warning_count(), 0);

    const PlaneValue x20 = make_axis(Vec3{20, 0, 0}, X);
    set_plane(&key, &x20);
    expect_near(Vec3{1, 0, 0}, evaluated(cut));  // no cut at all: the saved point
    EXPECT_EQ(first_warning(), WARN_CUT_OFF_LINE);
}

}  // namespace
}  // namespace kv::test
