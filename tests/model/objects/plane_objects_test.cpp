// PLANE constructions: every code rebuilt from a small configuration of
// parents, and the loop test of offset chains.
#include "tests/support/model/object_fixture.h"

#include "foundation/geometry/geometry_tolerances.h"

namespace kv::test {
namespace {

using PlaneObjects = ObjectTest;

// One row: `build` makes the parents and returns the plane, and the test compares its evaluated
// point and normal with the two vectors. The exact point matters, not just some point on the
// plane, so a row also fixes where the plane's origin lands.
struct PlaneCase {
    const char* name;
    // Builds the configuration and defines the plane under test.
    ObjectRef (*build)();
    Vec3 point;
    Vec3 normal;
};

// The lambdas capture nothing, so they convert to plain function pointers, and each one makes all
// its parents itself because the model is started anew for each row.
const PlaneCase kPlaneCases[] = {
    {"offset along the base normal",
     [] {
         // Starts with normal Y, so the expected X can come only from the base plane.
         ObjectRef p = plane_at(O, Y);
         // The base point (0, 1, 0) moved 5 along X gives (5, 1, 0); the y of the base is kept.
         define_offset_plane(0, p, plane_at(make_vec(0, 1, 0), X), value_item(5.0));
         return p;
     },
     {5, 1, 0},
     X},
    {"offset by a negative item goes against the normal",
     [] {
         ObjectRef p = plane_at(O, Y);
         // The -1 is the sign of the item: 5 taken against X puts the point at (-5, 0, 0), while
         // the normal stays X and is not reversed.
         define_offset_plane(0, p, plane_at(O, X), value_item(5.0, -1));
         return p;
     },
     {-5, 0, 0},
     X},
    {"turned 90 degrees about the meeting line of two planes",
     [] {
         ObjectRef p = plane_at(O, Y);
         // The planes x = 3 and y = 4 meet in a line along Z through (3, 4, 0). The base normal X
         // turned 90 degrees about it gives +Y, so the row also fixes the sense of rotation.
         define_angle_plane(p, plane_at(O, X), value_item(90.0), plane_at(make_vec(3, 0, 0), X),
                            plane_at(make_vec(0, 4, 0), Y));
         return p;
     },
     {3, 4, 0},
     Y},
    {"turned 0 degrees keeps the base normal",
     [] {
         ObjectRef p = plane_at(O, Y);
         define_angle_plane(p, plane_at(O, X), value_item(0.0), plane_at(make_vec(3, 0, 0), X),
                            plane_at(make_vec(0, 4, 0), Y));
         return p;
     },
     {3, 4, 0},
     X},
    {"turned 180 degrees reverses the base normal",
     [] {
         ObjectRef p = plane_at(O, Y);
         define_angle_plane(p, plane_at(O, X), value_item(180.0), plane_at(make_vec(3, 0, 0), X),
                            plane_at(make_vec(0, 4, 0), Y));
         return p;
     },
     {3, 4, 0},
     {-1, 0, 0}},
    {"turned about an axis through a point",
     [] {
         ObjectRef p = plane_at(O, Y);
         // Here the axis comes from a point and a plane: it passes through (1, 2, 0) along the
         // plane's normal Z, and the point becomes the plane's own.
         define_angle_plane(p, plane_at(O, X), value_item(90.0), point_at(make_vec(1, 2, 0)), plane_at(O, Z));
         return p;
     },
     {1, 2, 0},
     Y},
    {"turned with unusable parents keeps its value",
     [] {
         ObjectRef p = plane_at(make_vec(7, 0, 0), Y);
         // A value item cannot give an axis, so the plane keeps (7, 0, 0) and Y; the test also
         // wants no warning for it.
         define_angle_plane(p, plane_at(O, X), value_item(90.0), value_item(1.0), plane_at(O, Z));
         return p;
     },
     {7, 0, 0},
     Y},
    {"through a point keeps its normal",
     [] {
         ObjectRef p = plane_at(O, Y);
         define_plane_through_point(p, point_at(make_vec(2, 3, 4)));
         return p;
     },
     {2, 3, 4},
     Y},
    {"through two points on the plane is not turned",
     [] {
         ObjectRef p = plane_at(O, X);
         // The chord (0, 5, 0) is already square to X, so the normal stays and the plane just
         // moves to the first point.
         define_two_point_plane(p, point_at(make_vec(2, 0, 0)), point_at(make_vec(2, 5, 0)));
         return p;
     },
     {2, 0, 0},
     X},
    {"through two points turns as little as possible",
     [] {
         ObjectRef p = plane_at(O, X);
         // Taking from X its part along the chord (1, 1, 0) leaves (0.5, -0.5, 0), which at unit
         // length is the expected normal.
         define_two_point_plane(p, point_at(make_vec(0, 0, 0)), point_at(make_vec(1, 1, 0)));
         return p;
     },
     {0, 0, 0},
     {std::sqrt(0.5), -std::sqrt(0.5), 0}},
    {"through two points along the old normal keeps it",
     [] {
         ObjectRef p = plane_at(O, X);
         // The chord runs along X itself, so removing that part leaves no direction at all; the
         // old normal is kept instead of normalizing a zero vector.
         define_two_point_plane(p, point_at(make_vec(1, 0, 0)), point_at(make_vec(4, 0, 0)));
         return p;
     },
     {1, 0, 0},
     X},
    {"a code of another type keeps the stored plane",
     [] {
         ObjectRef p = plane_at(make_vec(1, 1, 1), Z);
         set_object_code(p, -2008, 0);
         return p;
     },
     {1, 1, 1},
     Z},
};

TEST_F(PlaneObjects, EachConstructionCodeFromItsParents) {
    for (const PlaneCase& c : kPlaneCases) {
        SCOPED_TRACE(c.name);
        // Restarting for each row keeps the objects and warnings of one row out of the next, which
        // the warning count below depends on.
        start_from_module_load();
        start_model();
        const ObjectRef p = c.build();
        // Must come after the build: a value still marked valid could be answered from the store
        // without running the construction.
        set_model_values_valid(1, 0);
        const PlaneValue got = eval_plane(p);
        expect_near(c.point, got.point);
        expect_near(c.normal, got.direction);
        EXPECT_EQ(warning_count(), 0);
    }
}

TEST_F(PlaneObjects, TwoPointPlaneTurnsOnlyBeyondTheLengthTolerance) {
    const double tol = geometry_tolerances().lo_length;
    // The second point lies `off` outside the plane x = 0, once under and once over the tolerance.
    for (double off : {0.5 * tol, 2.0 * tol}) {
        ObjectRef p = plane_at(O, X);
        define_two_point_plane(p, point_at(O), point_at(make_vec(off, 10, 0)));
        const PlaneValue got = evaluate_plane_construction(p);
        if (off < tol) {
            // Zero tolerance: below the limit the normal must be untouched, not merely close.
            expect_near(X, got.direction, 0.0);
        } else {
            // Over 10 units the tilt lowers x by about off * off / 200, far too little for an
            // ordinary near test, so it is enough that x drops below 1 at all.
            EXPECT_LT(got.direction.x, 1.0);
            EXPECT_NEAR(vec_length(got.direction), 1.0, 1e-12);
        }
    }
}

TEST_F(PlaneObjects, CarriedPlaneKeepsItsDistanceFromThePoint) {
    ObjectRef p = plane_at(O, X);
    ObjectRef k = point_at(make_vec(3, 0, 0));
    // Defined while the point is at (3, 0, 0); the later move is measured from there.
    define_carried_plane(p, k);
    ASSERT_EQ(object_construction(p), PLANE_CARRIED);
    const Vec3 moved = make_vec(5, 1, 0);
    set_point(&k, &moved);
    const PlaneValue got = evaluate_plane_construction(p);
    // The point moved by (2, 1, 0), so the plane's origin does too, and the distance along X stays
    // 5 - 2 = 3.
    expect_near(make_vec(2, 1, 0), got.point);
    expect_near(X, got.direction);

    // Only a point or a chain can carry a plane.
    ObjectRef q = plane_at(O, Y);
    define_carried_plane(q, value_item(1.0));
    EXPECT_EQ(object_construction(q), CONSTRUCTION_UNDEFINED);
}

TEST_F(PlaneObjects, OffsetMovesWithItsValueAndBaseThroughThePass) {
    ObjectRef base = plane_at(O, X);
    ObjectRef v = value_item(10.0);
    // Both planes start where their offsets put them, 10 and 10 + 2, so later movement comes from
    // the changed value alone.
    ObjectRef p = plane_at(make_vec(10, 0, 0), X);
    ObjectRef q = plane_at(make_vec(12, 0, 0), X);
    ASSERT_EQ(define_offset_plane(0, p, base, v), 1);
    ASSERT_EQ(define_offset_plane(0, q, p, value_item(2.0)), 1);
    ValueRecord r;
    get_dimension_value(&v, &r);
    r.value = 25.0;
    set_dimension_value(&v, &r);
    set_model_values_valid(1, 0);
    // The end of the chain is read first, so its base has to be rebuilt on the way: 0 + 25 = 25,
    // then 25 + 2 = 27.
    expect_near(make_vec(27, 0, 0), eval_plane(q).point);
    expect_near(make_vec(25, 0, 0), eval_plane(p).point);
}

TEST_F(PlaneObjects, OffsetChainsStayFreeOfLoops) {
    ObjectRef a = plane_at(O, X);
    ObjectRef b = plane_at(O, X);
    ObjectRef c = plane_at(O, X);
    ObjectRef free_plane = plane_at(O, X);
    ObjectRef v = value_item(1.0);
    ASSERT_EQ(define_offset_plane(0, b, a, v), 1);
    ASSERT_EQ(define_offset_plane(0, c, b, v), 1);
    // The walk goes from an offset plane to its base: c, b, a. Asked the other way round, a has no
    // base to follow and the answer is 0.
    EXPECT_EQ(on_offset_chain(c, a), 1);
    EXPECT_EQ(on_offset_chain(c, free_plane), 0);  // a is not an offset plane
    EXPECT_EQ(on_offset_chain(a, c), 0);
    // Closing the loop is refused, except for the modes that skip the test.
    EXPECT_EQ(define_offset_plane(0, a, c, v), 0);
    // A refused definition leaves the plane as free as it was.
    EXPECT_EQ(object_construction(a), CONSTRUCTION_UNDEFINED);
    // Mode 3 really closes the ring a, c, b, a, so nothing is evaluated after this.
    EXPECT_EQ(define_offset_plane(3, a, c, v), 1);
    // Refused without a value item.
    EXPECT_EQ(define_offset_plane(0, free_plane, a, ObjectRef{}), 0);
}

TEST_F(PlaneObjects, AnOffsetChainLongerThanThreeHundredCountsAsALoop) {
    ObjectRef v = value_item(1.0);
    ObjectRef root = plane_at(O, X);
    ObjectRef previous = plane_at(O, X);
    // Mode 3 is used throughout because the loop test in the other mode would refuse links once
    // the chain grows too long.
    define_offset_plane(3, previous, root, v);
    for (int i = 0; i < 301; ++i) {
        ObjectRef next = plane_at(O, X);
        define_offset_plane(3, next, previous, v);
        previous = next;
    }
    // The plane asked for is new and in no chain, so the answer 1 can come only from the length:
    // the loop has added 301 links to the first one.
    EXPECT_EQ(on_offset_chain(previous, plane_at(O, Y)), 1);
}

}  // namespace
}  // namespace kv::test
