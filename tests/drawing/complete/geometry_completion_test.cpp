// Geometry completion on small drawings: a plate, a plate with a hole and a
// slot of two lines and two arcs stand on shared planes and cylinders that
// give back the drawing, and a change of a plate's width or a hole's radius
// moves what a hand computation says; parallel lines get exactly parallel
// planes; a ray end whose planes meet in no single point stays where it
// was drawn; without the UCS XY plane nothing gets planes.
#include "tests/support/drawing/completion_fixture.h"

namespace kv::test {
namespace {

using kvtest::circle;
using kvtest::line;

std::vector<kvtest::Groups> plate() {
    return {line("A1", "0", 0, 0, 40, 0), line("A2", "0", 40, 0, 40, 20), line("A3", "0", 40, 20, 0, 20),
            line("A4", "0", 0, 20, 0, 0)};
}

class GeometryCompletion : public CompletionTest {};

TEST_F(GeometryCompletion, APlateStandsOnFourSharedPlanes) {
    load(kvtest::entities_drawing(plate()));
    EXPECT_EQ(expect_complete(1e-9), (std::pair{4, 0}));
    EXPECT_EQ(warning_count(), 0);
    // At each corner the cap plane of one side is the side plane of the
    // other: the corner point stands on exactly the two side planes.
    const ObjectRef bottom = line_from(make_vec(0, 0, 0));
    const ObjectRef right = line_from(make_vec(40, 0, 0));
    ObjectRef a, corner;
    line_defining_members(bottom, &a, &corner);
    EXPECT_EQ(member_count(corner), 3);
    ObjectRef s[3];
    point_surfaces(corner, &s[0], &s[1], &s[2]);
    EXPECT_EQ(s[1].serial, side_of(bottom).serial);
    EXPECT_EQ(s[2].serial, side_of(right).serial);
    std::int32_t cursor = 0, planes = 0;
    ObjectRef p;
    while (next_object_of_type(ModelType::PLANE, &cursor, &p) != 0)
        if (!is_model_reference_plane(p)) ++planes;
    // The part origin's three planes, two of which are the bottom and left
    // sides, the XY plane among them, and the top and right sides.
    EXPECT_EQ(planes, 5);
}

TEST_F(GeometryCompletion, AWiderPlateMovesTheRightSideAndItsCorners) {
    load(kvtest::entities_drawing(plate()));
    const ObjectRef bottom = line_from(make_vec(0, 0, 0));
    const ObjectRef right = line_from(make_vec(40, 0, 0));
    const ObjectRef top = line_from(make_vec(40, 20, 0));
    const ObjectRef left = line_from(make_vec(0, 20, 0));
    // The width as a dimension ties it: the right side offset from the left.
    const ObjectRef width = dimension_plane_from_plane(side_of(right), side_of(left));
    ASSERT_GT(width.serial, 0);
    evaluate_and_save();
    ASSERT_EQ(change(width, 50.0), 0);
    expect_near(make_vec(0, 0, 0), stored_line(bottom).point);
    expect_near(make_vec(50, 0, 0), stored_line(bottom).direction);
    expect_near(make_vec(50, 0, 0), stored_line(right).point);
    expect_near(make_vec(0, 20, 0), stored_line(right).direction);
    expect_near(make_vec(50, 20, 0), stored_line(top).point);
    expect_near(make_vec(-50, 0, 0), stored_line(top).direction);
    expect_near(make_vec(0, 20, 0), stored_line(left).point);
    expect_near(make_vec(0, -20, 0), stored_line(left).direction);
}

TEST_F(GeometryCompletion, AHoleFollowsItsRadiusAndNothingElseMoves) {
    auto entities = plate();
    entities.push_back(circle("B1", "0", 10, 10, 4));
    load(kvtest::entities_drawing(entities));
    EXPECT_EQ(expect_complete(1e-9), (std::pair{4, 1}));
    const ObjectRef hole = arc_at(make_vec(10, 10, 0), 4);
    const ObjectRef radius = arc_radius_value(hole);
    ASSERT_EQ(object_type(radius), ModelType::DIMENSION);
    EXPECT_EQ(object_construction(hole), ARC_CENTRE_RADIUS);
    EXPECT_EQ(cylinder_radius_value(arc_cylinder(hole)).serial, radius.serial);

    ASSERT_EQ(change(radius, 6.0), 0);
    const ArcRecord now = stored_arc(hole);
    EXPECT_NEAR(now.radius1, 6.0, 1e-12);
    expect_near(make_vec(10, 10, 0), now.centre);
    EXPECT_NEAR(stored_cylinder(arc_cylinder(hole)).radius1, 6.0, 1e-12);
    expect_near(make_vec(40, 0, 0), stored_line(line_from(make_vec(0, 0, 0))).direction);
    expect_near(make_vec(0, 20, 0), stored_line(line_from(make_vec(40, 0, 0))).direction);
}

TEST_F(GeometryCompletion, ASlotsArcsShareTheLineEndsAndKeepTheirSides) {
    // Two lines closed by two half circles, drawn counterclockwise.
    load(kvtest::entities_drawing({line("A1", "0", 0, 0, 20, 0), arc("A2", 20, 5, 5, -90, 90),
                                   line("A3", "0", 20, 10, 0, 10), arc("A4", 0, 5, 5, 90, 270)}));
    EXPECT_EQ(expect_complete(1e-9), (std::pair{2, 2}));
    EXPECT_EQ(warning_count(), 0);
    const ObjectRef lower = line_from(make_vec(0, 0, 0));
    const ObjectRef upper = line_from(make_vec(20, 10, 0));
    const ObjectRef right = arc_at(make_vec(20, 5, 0), 5);
    const ObjectRef left = arc_at(make_vec(0, 5, 0), 5);
    ObjectRef l0, l1, u0, u1, r0, r1, e0, e1;
    line_defining_members(lower, &l0, &l1);
    line_defining_members(upper, &u0, &u1);
    ASSERT_EQ(get_curve_end_points(right, &r0, &r1), 1);
    ASSERT_EQ(get_curve_end_points(left, &e0, &e1), 1);
    EXPECT_EQ(r0.serial, l1.serial);
    EXPECT_EQ(r1.serial, u0.serial);
    EXPECT_EQ(e0.serial, u1.serial);
    EXPECT_EQ(e1.serial, l0.serial);
    for (const ObjectRef a : {right, left}) {
        EXPECT_EQ(object_construction(a), ARC_SIX_PARENTS);
        // Each arc has its own radius item, equal to its cylinder's, and
        // records that its middle lies on the far side of its chord.
        const ObjectRef own = arc_radius_value(a);
        const ObjectRef shared = cylinder_radius_value(arc_cylinder(a));
        EXPECT_NE(own.serial, shared.serial);
        EXPECT_EQ(object_construction(own), VALUE_EQUAL);
        EXPECT_EQ(get_member(2, own).serial, shared.serial);
        EXPECT_LT(stored_value_record(own).sign, 0);
        EXPECT_LT(saved_value_record(own).sign, 0);
    }
    expect_near(make_vec(25, 5, 0), stored_arc(right).mid);
    expect_near(make_vec(-5, 5, 0), stored_arc(left).mid);
}

TEST_F(GeometryCompletion, ParallelLinesGetExactlyParallelPlanes) {
    // Two lines at 30 degrees, the second drawn the other way round, and a
    // third half a degree off them: all three side planes share one normal.
    const double c = 10 * std::cos(std::numbers::pi / 6), s = 10 * std::sin(std::numbers::pi / 6);
    const double c2 = 10 * std::cos(std::numbers::pi / 6 + 0.5 * std::numbers::pi / 180);
    const double s2 = 10 * std::sin(std::numbers::pi / 6 + 0.5 * std::numbers::pi / 180);
    load(kvtest::entities_drawing(
        {line("A1", "0", 1, 1, 1 + c, 1 + s), line("A2", "0", 3 + c, s, 3, 0), line("A3", "0", 0, 7, c2, 7 + s2)}));
    const Vec3 n1 = stored_plane(side_of(line_from(make_vec(1, 1, 0)))).direction;
    for (const Vec3 from : {make_vec(3 + c, s, 0), make_vec(0, 7, 0)}) {
        const Vec3 n = stored_plane(side_of(line_from(from))).direction;
        EXPECT_TRUE((n.x == n1.x && n.y == n1.y && n.z == n1.z) || (n.x == -n1.x && n.y == -n1.y && n.z == -n1.z));
    }
    // The first line's own plane holds it exactly.
    EXPECT_NEAR(vec_dot(n1, vec_normalize(lines_read_[indices_[0]].direction)), 0.0, 1e-15);
}

TEST_F(GeometryCompletion, ARayAlongTheViewKeepsItsPointWhereItsPlanesMeetInNoSinglePoint) {
    // A ray from (5, 5) whose direction runs a hundred times more out of
    // the drawing plane than in it (both ends still lie in the plane): its
    // cap plane, within the angle tolerance of the XY plane, snaps parallel
    // to it, so the XY, cap and side planes meet in no single point. The end
    // stays where it was drawn rather than going to (-1, 5).
    kvtest::Groups ray = kvtest::infinite_line("RAY", "R1", "0", 5, 5, 0, 0);
    for (auto& group : ray) {
        if (group.first == 11) group.second = "0.0000005";
        if (group.first == 31) group.second = "0.00005";
    }
    load(kvtest::entities_drawing({ray}));
    ASSERT_EQ(indices_.size(), 1u);
    const EntityRecord& r = record(indices_[0]);
    ASSERT_EQ(r.kind, EntityKind::RAY_LINE);
    ASSERT_EQ(object_type(r.object), ModelType::LINE);
    ObjectRef a, unused;
    line_defining_members(r.object, &a, &unused);
    ASSERT_EQ(object_type(a), ModelType::POINT);
    expect_near(make_vec(5, 5, 0), point_of(a), 1e-9);
}

TEST_F(GeometryCompletion, WithoutThePlaneOfTheUcsNoLineGetsPlanes) {
    load(kvtest::entities_drawing(plate()), [] { reset_ucs_frame(); });
    EXPECT_EQ(add_surfaces_to_lines(), 4);
    const ObjectRef top = line_from(make_vec(40, 20, 0));
    ObjectRef a, b;
    EXPECT_EQ(get_defining_surfaces(top, &a, &b), 0);
    line_defining_members(top, &a, &b);
    EXPECT_EQ(object_construction(a), CONSTRUCTION_UNDEFINED);
    EXPECT_EQ(object_construction(b), CONSTRUCTION_UNDEFINED);
}

TEST_F(GeometryCompletion, ConcentricCirclesOfOneRadiusShareTheirCylinderArcsOnlyTheirCylinder) {
    load(kvtest::entities_drawing({circle("B1", "0", 5, 5, 2), circle("B2", "0", 5, 5, 2), arc("B3", 20, 5, 3, 0, 90),
                                   arc("B4", 20, 5, 3, 180, 270)}));
    const ObjectRef c1 = record(indices_[0]).object, c2 = record(indices_[1]).object;
    EXPECT_EQ(arc_cylinder(c1).serial, arc_cylinder(c2).serial);
    EXPECT_EQ(arc_radius_value(c1).serial, arc_radius_value(c2).serial);
    EXPECT_EQ(arc_centre_point(c1).serial, arc_centre_point(c2).serial);
    const ObjectRef a1 = record(indices_[2]).object, a2 = record(indices_[3]).object;
    EXPECT_EQ(arc_cylinder(a1).serial, arc_cylinder(a2).serial);
    EXPECT_NE(arc_radius_value(a1).serial, arc_radius_value(a2).serial);
    for (const ObjectRef a : {a1, a2})
        EXPECT_EQ(get_member(2, arc_radius_value(a)).serial, cylinder_radius_value(arc_cylinder(a)).serial);
    // Every arc of the drawing plane lies in one axis plane.
    ObjectRef s1, p1, s2, p2;
    get_defining_surfaces(c1, &s1, &p1);
    get_defining_surfaces(a1, &s2, &p2);
    const ObjectRef plane1 = object_type(s1) == ModelType::PLANE ? s1 : p1;
    const ObjectRef plane2 = object_type(s2) == ModelType::PLANE ? s2 : p2;
    EXPECT_EQ(plane1.serial, plane2.serial);
    EXPECT_EQ(record(indices_[0]).surface_1.serial, arc_cylinder(c1).serial);
}

}  // namespace
}  // namespace kv::test
