// LINE constructions: every code rebuilt from a small configuration of
// parents, and the stored line kept where planes no longer meet.
#include "tests/support/model/object_fixture.h"

#include "model/objects/line_objects.h"
#include "model/objects/point_objects.h"

namespace kv::test {
namespace {

using LineObjects = ObjectTest;

// Rebuilds lines from points and planes and compares the resulting point and direction with
// expected values. LineCase pairs a build function with the line wanted, and the table test starts
// a fresh model for each entry, builds, marks the values invalid and evaluates. Two further tests
// move a parent after the line is defined: a shifted plane must carry the line along, and a moved
// end point must not reverse a segment. Directions are compared with their length, not just their
// heading.
struct LineCase {
    const char* name;
    ObjectRef (*build)();
    LineValue want;
};

// Where parents fix only part of a line, the rest comes from the stored line, so the axis given to
// create_line matters in those cases.
const LineCase kLineCases[] = {
    {"through two points carries the whole chord",
     [] {
         ObjectRef l = create_line(1, make_axis(O, X));
         // The direction is the end less the start, (4,6,0) - (1,2,0) = (3,4,0), and keeps its
         // length of 5.
         define_two_point_line(l, point_at(make_vec(1, 2, 0)), point_at(make_vec(4, 6, 0)));
         return l;
     },
     {{1, 2, 0}, {3, 4, 0}}},
    {"two coincident points give a zero direction",
     [] {
         ObjectRef l = create_line(1, make_axis(O, X));
         define_two_point_line(l, point_at(make_vec(1, 2, 0)), point_at(make_vec(1, 2, 0)));
         return l;
     },
     {{1, 2, 0}, {0, 0, 0}}},
    {"where two planes meet, the point slides along the line",
     [] {
         ObjectRef l = create_line(1, make_axis(make_vec(0, 0, 5), Z));
         // The planes fix x = 2 and y = 3 but say nothing about z, so the 5 of the stored point is
         // kept. The direction is the cross product of the normals, X by Y, which is +Z.
         define_two_plane_line(l, plane_at(make_vec(2, 0, 0), X), plane_at(make_vec(0, 3, 0), Y));
         return l;
     },
     {{2, 3, 5}, {0, 0, 1}}},
    {"the planes in the other order reverse the direction",
     [] {
         ObjectRef l = create_line(1, make_axis(make_vec(0, 0, 5), Z));
         // Y by X gives -Z, so the order of the parents decides which way the line runs.
         define_two_plane_line(l, plane_at(make_vec(0, 3, 0), Y), plane_at(make_vec(2, 0, 0), X));
         return l;
     },
     {{2, 3, 5}, {0, 0, -1}}},
    {"parallel planes leave the stored line",
     [] {
         ObjectRef l = create_line(1, make_axis(make_vec(7, 7, 7), Y));
         // Parallel normals have a zero cross product and give no direction, so point and
         // direction both stay as stored.
         define_two_plane_line(l, plane_at(O, X), plane_at(make_vec(4, 0, 0), X));
         return l;
     },
     {{7, 7, 7}, {0, 1, 0}}},
    {"through a point along two planes",
     [] {
         ObjectRef l = create_line(1, make_axis(O, X));
         // The normals Z by X give the direction Y, and the point is taken over unchanged.
         define_point_two_plane_line(l, point_at(make_vec(1, 1, 1)), plane_at(O, Z), plane_at(O, X));
         return l;
     },
     {{1, 1, 1}, {0, 1, 0}}},
    {"through a point along parallel planes keeps the stored direction",
     [] {
         ObjectRef l = create_line(1, make_axis(O, X));
         // Only the direction falls back to the stored X here; the point still moves from the
         // origin to (1,1,1).
         define_point_two_plane_line(l, point_at(make_vec(1, 1, 1)), plane_at(O, Z), plane_at(make_vec(0, 0, 2), Z));
         return l;
     },
     {{1, 1, 1}, {1, 0, 0}}},
    {"a code of another type keeps the stored line",
     [] {
         ObjectRef l = create_line(1, make_axis(make_vec(1, 2, 3), Y));
         // The code belongs to points, so no line construction applies to it.
         set_object_code(l, POINT_SURFACES, 0);
         return l;
     },
     {{1, 2, 3}, {0, 1, 0}}},
};

TEST_F(LineObjects, EachConstructionCodeFromItsParents) {
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(c.name);
        start_from_module_load();
        start_model();
        const ObjectRef l = c.build();
        set_model_values_valid(1, 0);
        const LineValue got = eval_line(l);
        expect_near(c.want.point, got.point);
        expect_near(c.want.direction, got.direction);
        // Falling back to the stored line is silent: the parallel planes and the foreign code
        // raise no warning either.
        EXPECT_EQ(warning_count(), 0);
    }
}

TEST_F(LineObjects, ATwoPlaneLineKeepsItsPlaceAlongItselfWhenAPlaneShifts) {
    ObjectRef a = plane_at(make_vec(2, 0, 0), X);
    // The stored point sits at z = 9, a height neither plane fixes. After the shift from x = 2 to
    // x = 6 it must be at (6,0,9), not slid to another z.
    ObjectRef l = create_line(1, make_axis(make_vec(2, 0, 9), Z));
    define_two_plane_line(l, a, plane_at(O, Y));
    const PlaneValue shifted = make_axis(make_vec(6, 0, 0), X);
    set_plane(&a, &shifted);
    // Moving the plane changes only the parent, so the values are marked invalid to have the line
    // rebuilt from it.
    set_model_values_valid(1, 0);
    const LineValue got = eval_line(l);
    expect_near(make_vec(6, 0, 9), got.point);
    EXPECT_EQ(object_type(l), ModelType::LINE);
    EXPECT_STREQ(get_name_record(l).name, ("lin" + std::to_string(l.serial)).c_str());
}

// A drawn segment may shrink to nothing, but ends that cross over would turn
// it round: that is refused with warning 4 and the stored line stays.
TEST_F(LineObjects, ASegmentWhoseEndsCrossOverIsRefused) {
    struct Case {
        const char* name;
        Vec3 end;
        std::int32_t warning;
    };
    // The saved chord is (4,0,0). The new chords are (1,0,0), zero, (0,5,0) and (-3,0,0), with dot
    // products of 4, 0, 0 and -12 against it; only the negative one counts as turned over.
    const Case cases[] = {
        {"shorter", make_vec(2, 0, 0), 0},
        {"of zero length", make_vec(1, 0, 0), 0},
        {"turned sideways", make_vec(1, 5, 0), 0},
        {"turned over", make_vec(-2, 0, 0), WARN_LINE_TURNED_OVER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_from_module_load();
        start_model();
        ObjectRef end = point_at(make_vec(5, 0, 0));
        ObjectRef l = create_line(1, make_axis(make_vec(1, 0, 0), make_vec(4, 0, 0)));
        define_two_point_line(l, point_at(make_vec(1, 0, 0)), end);
        // Saved before the end moves, so that the original chord is there to compare the new one
        // with.
        save_all_geometry(1);
        const LineValue stored = stored_line_value(l);
        set_point(&end, &c.end);
        // Resets the warning record, so that the warning read below comes from the evaluation and
        // not from setting up the case.
        record_warning(0, ObjectRef{}, 0.0);
        set_model_values_valid(1, 0);
        const LineValue got = eval_line(l);
        EXPECT_EQ(first_warning(), c.warning);
        // An accepted move gives the new chord from the fixed start (1,0,0); a refused one must
        // still give the stored (4,0,0).
        expect_near(c.warning == 0 ? vec_sub(c.end, make_vec(1, 0, 0)) : stored.direction, got.direction);
    }
}

}  // namespace
}  // namespace kv::test
