// Planes tangent to cylinders: the tangency tests by their tolerances, a
// line's plane made tangent to an arc (a new radius moves the line), the
// same plane made tangent to a second arc of another size through the plane
// of the two centres, and a second arc at the same distance refused.
#include "constraints/tangency/plane_tangent.h"

#include "constraints/constraint_count.h"
#include "tests/support/drawing/completion_fixture.h"

namespace kv::test {
namespace {

using kvtest::line;

class PlaneTangent : public CompletionTest {
protected:
    // The y of a plane normal to y, where it crosses x = 0.
    static double y_of(ObjectRef plane) {
        const PlaneValue p = stored_plane(plane);
        return p.point.y + (p.direction.x * p.point.x) / p.direction.y;
    }
};

TEST_F(PlaneTangent, TheTestsKeepTheirTolerances) {
    // A circle of radius 100 about the origin and planes x = d beside it.
    load(kvtest::entities_drawing({kvtest::circle("C", "0", 0, 0, 100)}));
    const double up = geometry_tolerances().up_length;
    const ObjectRef circle = arc_at(O, 100);
    const ObjectRef cylinder = arc_cylinder(circle);
    struct Case {
        double d;
        int any_code;
        int code_999;
    };
    const Case cases[] = {
        {100 + 0.9 * up, 1, 1},  // within the length tolerance
        {100 + 2 * up, 0, 1},    // outside it, but within 0.0001 of the radius
        {100 + 0.02, 0, 0},      // outside both
        {100 - 0.9 * up, 1, 1},  // the other side of the surface
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        const ObjectRef plane = plane_at(make_vec(c.d, 0, 0), X);
        save_all_geometry(1);
        EXPECT_EQ(plane_tangent_to_cylinder(1, cylinder, plane), c.any_code);
        EXPECT_EQ(plane_tangent_to_cylinder(999, cylinder, plane), c.code_999);
    }
    EXPECT_EQ(plane_tangent_to_cylinder(1, circle, plane_at(make_vec(100, 0, 0), X)), 0) << "an ARC is no CYLINDER";
}

TEST_F(PlaneTangent, AnArcIsTouchedWithinItsSpanOrTangentWithinOnePercent) {
    // A quarter arc of radius 10 from (10,0) to (0,10).
    load(kvtest::entities_drawing({arc("A", 0, 0, 10, 0, 90)}));
    const ObjectRef a = arc_at(O, 10);
    const ObjectRef beside = plane_at(make_vec(10, 0, 0), X);         // touches at (10,0), the arc's start
    const ObjectRef beyond = plane_at(make_vec(-10, 0, 0), X);        // the circle's far side: not on the arc
    const ObjectRef near = plane_at(make_vec(10.05, 0, 0), X);        // d / r = 1.005
    const ObjectRef one_percent = plane_at(make_vec(10.1, 0, 0), X);  // d / r = 1.01 exactly
    save_all_geometry(1);
    EXPECT_EQ(plane_touches_arc(1, a, beside), 1);
    EXPECT_EQ(plane_touches_arc(1, a, beyond), 0);
    EXPECT_EQ(plane_touches_arc(3, a, beyond), 1) << "tangent to the circle";
    EXPECT_EQ(plane_touches_arc(3, a, near), 1);
    EXPECT_EQ(plane_touches_arc(3, a, one_percent), 0);
}

// A line along y = 100, tangent to an arc of radius 10 centred at
// (140,110) and to one of radius 5 centred at (100,105); away from the
// drawing's origin, whose planes are the datum and are made tangent to
// nothing.
std::string two_arcs_on_a_line() {
    return kvtest::entities_drawing(
        {line("L", "0", 100, 100, 140, 100), arc("A1", 140, 110, 10, 270, 90), arc("A2", 100, 105, 5, 180, 270)});
}

TEST_F(PlaneTangent, ALineMadeTangentFollowsTheArcsRadius) {
    load(two_arcs_on_a_line());
    const ObjectRef plane = side_of(line_from(make_vec(100, 100, 0)));
    const ObjectRef big = arc_at(make_vec(140, 110, 0), 10);
    dimension_constraint_count() = 0;
    EXPECT_EQ(constrain_plane_tangent(301, plane, big), 1);
    EXPECT_EQ(dimension_constraint_count(), 1);
    EXPECT_EQ(object_construction(plane), PLANE_OFFSET);
    evaluate_and_save();
    EXPECT_EQ(warning_count(), 0);
    // The radius 12: the plane moves 2 down, staying 12 below the centre.
    EXPECT_EQ(change(cylinder_radius_value(arc_cylinder(big)), 12.0), 0);
    EXPECT_NEAR(y_of(plane), 98.0, 1e-9);
}

TEST_F(PlaneTangent, ASecondArcOfAnotherSizeIsTiedThroughThePlaneOfTheCentres) {
    load(two_arcs_on_a_line());
    const ObjectRef plane = side_of(line_from(make_vec(100, 100, 0)));
    const ObjectRef big = arc_at(make_vec(140, 110, 0), 10);
    const ObjectRef small = arc_at(make_vec(100, 105, 0), 5);
    ASSERT_EQ(constrain_plane_tangent(301, plane, big), 1);
    evaluate_and_save();
    dimension_constraint_count() = 0;
    EXPECT_EQ(constrain_plane_tangent(304, plane, small), 2);
    EXPECT_EQ(dimension_constraint_count(), 1);
    // Both centres now stand on the plane through them.
    const ObjectRef big_centre = cylinder_centre_point(arc_cylinder(big));
    const ObjectRef small_centre = cylinder_centre_point(arc_cylinder(small));
    ObjectRef shared;
    for (std::int32_t i = 1; i <= member_count(big_centre); ++i)
        if (find_member(small_centre, get_member(i, big_centre)) > 0) shared = get_member(i, big_centre);
    ASSERT_EQ(object_type(shared), ModelType::PLANE) << "no plane holds both centres";
    const PlaneValue through = stored_plane(shared);
    EXPECT_NEAR(signed_plane_distance(make_vec(140, 110, 0), through.point, through.direction), 0.0, 1e-9);
    EXPECT_NEAR(signed_plane_distance(make_vec(100, 105, 0), through.point, through.direction), 0.0, 1e-9);
}

TEST_F(PlaneTangent, ASecondArcAtTheSameDistanceIsRefused) {
    // Both arcs of radius 10 on the same side: their centres lie equally far
    // from the line, so no plane of centres can turn it.
    load(kvtest::entities_drawing(
        {line("L", "0", 100, 100, 140, 100), arc("A1", 140, 110, 10, 270, 90), arc("A2", 100, 110, 10, 180, 270)}));
    const ObjectRef plane = side_of(line_from(make_vec(100, 100, 0)));
    ASSERT_EQ(constrain_plane_tangent(301, plane, arc_at(make_vec(140, 110, 0), 10)), 1);
    evaluate_and_save();
    EXPECT_EQ(constrain_plane_tangent(304, plane, arc_at(make_vec(100, 110, 0), 10)), 0);
}

}  // namespace
}  // namespace kv::test
