// POINT constructions: where surfaces meet, along a line and tangent to a
// cylinder, each from a small configuration, and the numbered warning with
// the saved point kept when a meeting does not exist.
#include "tests/support/model/object_fixture.h"

#include "foundation/geometry/cylinders.h"
#include "model/objects/point_objects.h"

namespace kv::test {
namespace {

using PointObjects = ObjectTest;

// A circle of the drawing plane: a cylinder along Z.
ObjectRef line_between(Vec3 a, Vec3 b) {
    // The object is made first and its value filed under the new ref. The direction keeps the
    // length of the chord, which the row about the fraction along a line relies on.
    ObjectRef ref = make_object(ModelType::LINE);
    const LineValue v{a, vec_sub(b, a)};  // a two-point line: unscaled chord
    add_line(&ref, &v);
    return ref;
}

// One row: `build` returns the point under test, `want` is where it must be after evaluation and
// `warning` the first warning raised. Where a meeting fails, `want` is the saved position.
struct PointCase {
    const char* name;
    ObjectRef (*build)();
    Vec3 want;
    std::int32_t warning;  // 0: none
};

// The rows rely on a point having a saved and a current position: creation sets the saved one,
// from which a row picks a side, a fraction or a fallback.
const PointCase kPointCases[] = {
    {"three planes meet",
     [] {
         ObjectRef p = create_point(1, O);
         define_point_3_surfaces(p, plane_at(make_vec(2, 0, 0), X), plane_at(make_vec(0, 3, 0), Y), plane_at(O, Z));
         return p;
     },
     {2, 3, 0},
     0},
    {"three planes with two parallel do not meet",
     [] {
         ObjectRef p = create_point(1, make_vec(1, 1, 0));
         set_point(&p, &O);  // current differs from saved: the saved one is kept
         define_point_3_surfaces(p, plane_at(make_vec(2, 0, 0), X), plane_at(make_vec(5, 0, 0), X), plane_at(O, Z));
         return p;
     },
     {1, 1, 0},
     WARN_THREE_PLANES},
    {"a repeated plane leaves the foot on the meeting line of two",
     [] {
         ObjectRef p = create_point(1, make_vec(1, 1, 7));
         ObjectRef a = plane_at(make_vec(2, 0, 0), X);
         // The same plane given twice counts once. The planes x = 2 and y = 3 meet in a line along
         // Z, and the foot of (1, 1, 7) on it keeps z = 7.
         define_point_3_surfaces(p, a, a, plane_at(make_vec(0, 3, 0), Y));
         return p;
     },
     {2, 3, 7},
     0},
    {"two parallel planes do not meet",
     [] {
         ObjectRef p = create_point(1, make_vec(1, 1, 0));
         // With the third surface empty, the parallel planes x = 0 and x = 4 raise the warning for
         // two planes, not the one for three.
         define_point_3_surfaces(p, plane_at(O, X), plane_at(make_vec(4, 0, 0), X), ObjectRef{});
         return p;
     },
     {1, 1, 0},
     WARN_TWO_PLANES},
    {"one plane projects the point",
     [] {
         ObjectRef p = create_point(1, make_vec(1, 1, 0));
         // A single plane fixes one coordinate: (1, 1, 0) drops onto x = 4 and keeps its y and z.
         define_point_3_surfaces(p, plane_at(make_vec(4, 0, 0), X), ObjectRef{}, ObjectRef{});
         return p;
     },
     {4, 1, 0},
     0},
    {"two planes and a cylinder keep the saved root",
     [] {
         ObjectRef p = create_point(1, make_vec(-3, 0, 0));
         ObjectRef c = cylinder_at(O, 3.0);
         // Growing the radius from 3 to 5 makes the saved point lie on neither root, so the nearer
         // side has to be chosen.
         CylinderRecord bigger = make_cylinder_record(5.0, O, Z);
         set_cylinder(&c, &bigger);
         // The planes meet in the x axis, which cuts the cylinder at x = 5 and x = -5; the saved x
         // of -3 selects the second.
         define_point_3_surfaces(p, plane_at(O, Y), plane_at(O, Z), c);
         return p;
     },
     {-5, 0, 0},
     0},
    {"a line that misses the cylinder",
     [] {
         ObjectRef p = create_point(1, make_vec(0, 3, 0));
         // The line y = 9 passes 9 from the axis of a cylinder of radius 3, so there is no root
         // and the saved point stays.
         define_point_3_surfaces(p, plane_at(make_vec(0, 9, 0), Y), plane_at(O, Z), cylinder_at(O, 3.0));
         return p;
     },
     {0, 3, 0},
     WARN_TWO_PLANES_CYLINDER},
    {"a plane and two cylinders keep the saved side",
     [] {
         ObjectRef p = create_point(1, make_vec(3, -4, 0));
         // The circles cut at (3, 4) and (3, -4), since 9 + 16 = 25 for both centres; the saved
         // point selects the lower one.
         define_point_3_surfaces(p, plane_at(O, Z), cylinder_at(O, 5.0), cylinder_at(make_vec(6, 0, 0), 5.0));
         return p;
     },
     {3, -4, 0},
     0},
    {"two circles apart do not meet",
     [] {
         ObjectRef p = create_point(1, make_vec(3, 4, 0));
         // The centres are 6 apart but the radii add up to 2.
         define_point_3_surfaces(p, plane_at(O, Z), cylinder_at(O, 1.0), cylinder_at(make_vec(6, 0, 0), 1.0));
         return p;
     },
     {3, 4, 0},
     WARN_PLANE_TWO_CYLINDERS},
    {"a plane and a cylinder keep the radial direction",
     [] {
         ObjectRef p = create_point(1, make_vec(0, 2, 0));
         ObjectRef c = cylinder_at(O, 2.0);
         CylinderRecord bigger = make_cylinder_record(4.0, O, Z);
         set_cylinder(&c, &bigger);
         // A plane and one cylinder leave a whole circle to choose from. The saved direction from
         // the axis, +Y, settles it, and the new radius gives (0, 4, 0).
         define_point_3_surfaces(p, plane_at(O, Z), c, ObjectRef{});
         return p;
     },
     {0, 4, 0},
     0},
    {"a point along a line keeps its fraction",
     [] {
         ObjectRef line = line_between(O, make_vec(10, 0, 0));
         ObjectRef p = create_point(1, make_vec(2.5, 0, 0));
         // Defined while the line is 10 long, so 2.5 stands for a quarter; on the line of length
         // 20 that quarter is 5.
         define_point_on_line(p, line);
         const LineValue longer{O, make_vec(20, 0, 0)};
         set_line(&line, &longer);
         return p;
     },
     {5, 0, 0},
     0},
    {"tangent to a cylinder between two planes",
     [] {
         // Plane 1 (normal X) turned 90 degrees gives the tangent plane
         // y = r; it meets plane 1 and the drawing plane at (0, r, 0). The
         // radius grows from 2 to 3.
         ObjectRef p = create_point(1, make_vec(0, 2, 0));
         ObjectRef c = cylinder_at(O, 2.0);
         CylinderRecord bigger = make_cylinder_record(3.0, O, Z);
         set_cylinder(&c, &bigger);
         define_point_on_cylinder(p, plane_at(O, X), value_item(90.0), c, plane_at(O, Z));
         return p;
     },
     {0, 3, 0},
     0},
    {"tangent on the saved side of the cylinder",
     [] {
         ObjectRef p = create_point(1, make_vec(0, -2, 0));
         // The turned plane can touch the cylinder at y = 2 or y = -2. The point was saved at -2,
         // so that side is kept.
         define_point_on_cylinder(p, plane_at(O, X), value_item(90.0), cylinder_at(O, 2.0), plane_at(O, Z));
         return p;
     },
     {0, -2, 0},
     0},
    {"a tangent plane parallel to a plane meets nothing",
     [] {
         ObjectRef p = create_point(1, make_vec(2, 1, 0));
         // At 0 degrees the tangent plane keeps the normal X and is parallel to plane 1, so the
         // three planes have no common point; the warning is the one for three planes.
         define_point_on_cylinder(p, plane_at(O, X), value_item(0.0), cylinder_at(O, 2.0),
                                  plane_at(make_vec(0, 1, 0), Y));
         return p;
     },
     {2, 1, 0},
     WARN_THREE_PLANES},
    {"a code of another type keeps the stored point",
     [] {
         ObjectRef p = create_point(1, make_vec(1, 2, 3));
         // A plane's code on a point matches no point construction: the position stays and no
         // warning is raised.
         set_object_code(p, PLANE_OFFSET, 0);
         return p;
     },
     {1, 2, 3},
     0},
};

TEST_F(PointObjects, EachConstructionCodeFromItsParents) {
    for (const PointCase& c : kPointCases) {
        SCOPED_TRACE(c.name);
        // A fresh start for each row, since `first_warning` would otherwise still report the
        // warning of an earlier row.
        start_from_module_load();
        start_model();
        const ObjectRef p = c.build();
        set_model_values_valid(1, 0);
        // The point is evaluated before the warning is read, because rebuilding it is what can
        // raise one.
        expect_near(c.want, eval_point(p));
        EXPECT_EQ(first_warning(), c.warning);
    }
}

TEST_F(PointObjects, PointSurfacesAnswerThroughTheModelService) {
    ObjectRef a = plane_at(O, X);
    ObjectRef b = plane_at(O, Y);
    ObjectRef p = create_point(1, O);
    define_point_3_surfaces(p, a, b, ObjectRef{});
    ObjectRef s1, s2, s3;
    // Asked through the service table rather than by a direct call, so the row also shows that the
    // entry is filled in.
    plane_chain_services().point_surfaces(p, &s1, &s2, &s3);
    EXPECT_EQ(s1.serial, a.serial);
    EXPECT_EQ(s2.serial, b.serial);
    // A surface that was not given comes back as an empty ref with serial 0.
    EXPECT_EQ(s3.serial, 0);
    // Only a point where surfaces meet has them.
    ObjectRef q = create_point(1, O);
    define_point_on_line(q, line_between(O, X));
    // The three refs still hold the surfaces of p, so a zero serial shows that the call clears its
    // outputs when the point has no surfaces.
    plane_chain_services().point_surfaces(q, &s1, &s2, &s3);
    EXPECT_EQ(s1.serial, 0);
}

}  // namespace
}  // namespace kv::test
