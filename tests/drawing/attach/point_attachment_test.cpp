// Points attached to surfaces: the refusals, the distance tests against a
// plane's offset range and a cylinder, the UCS XY plane put first, the
// fourth plane the angular sites refuse, and the companions.
#include "drawing/attach/point_attachment.h"

#include "foundation/geometry/arcs.h"
#include "model/members.h"
#include "model/objects/line_objects.h"
#include "model/objects/point_objects.h"
#include "tests/support/drawing/attachment_fixture.h"

namespace kv::test {
namespace {

// Points, planes, cylinders and curves are built in the model, attach_point_to_surface is called
// with a site number and a flag that switches the distance tests on or off, and the result is read
// back from the return value, the construction code and the ordered member list. The first
// attachment normally puts the UCS XY plane at the head of that list and the surface behind it, so
// expected lists start with that plane. Later calls append to the same list, which makes the order
// of calls within a test matter. The closing tests query these relations, and the extent of drawn
// curves, without attaching by distance.
constexpr double kUp = kAttachUp;

class PointAttachment : public AttachmentTest {
protected:
    // The range is widened by two points at signed distances lo and hi from p along n, so n must
    // have unit length for lo and hi to be true distances.
    static ObjectRef plane_with_range(Vec3 p, Vec3 n, double lo, double hi) {
        const ObjectRef plane = plane_at(p, n);
        widen_plane_range(plane, vec_add(p, vec_scale(n, lo)));
        widen_plane_range(plane, vec_add(p, vec_scale(n, hi)));
        return plane;
    }
    // Member positions count from 1. The serials keep list order, so comparing two vectors checks
    // the order as well as the content.
    static std::vector<std::int32_t> members(ObjectRef p) {
        std::vector<std::int32_t> serials;
        for (std::int32_t i = 1; i <= member_count(p); ++i) serials.push_back(get_member(i, p).serial);
        return serials;
    }
};

TEST_F(PointAttachment, TheSavedPositionMustLieOnThePlaneWithinItsWidenedRange) {
    const ObjectRef flat = plane_at(O, X);
    const ObjectRef ranged = plane_with_range(O, X, -0.002, 0.001);
    struct Case {
        ObjectRef plane;
        double x;
        int made;
    };
    // The flat plane accepts one tolerance to either side and refuses 1.5. For the ranged plane
    // the tolerance is added outside the range: -0.002 - kUp still passes, while 0.001 + 2 * kUp
    // lies one tolerance too far.
    const Case cases[] = {
        {flat, kUp, 1}, {flat, -kUp, 1}, {flat, 1.5 * kUp, 0}, {ranged, -0.002 - kUp, 1}, {ranged, 0.001 + 2 * kUp, 0},
    };
    for (const Case& c : cases) {
        const ObjectRef p = point_at(make_vec(c.x, 5, 0));
        EXPECT_EQ(attach_point_to_surface(501, 1, p, c.plane), c.made) << c.x;
        if (c.made == 1) {
            EXPECT_EQ(object_construction(p), POINT_SURFACES);
            EXPECT_EQ(members(p), (std::vector<std::int32_t>{xy_plane().serial, c.plane.serial}));
        } else {
            // A refusal leaves the point as it was: the UCS XY plane must not have been added
            // either.
            EXPECT_EQ(object_construction(p), CONSTRUCTION_UNDEFINED) << c.x;
            EXPECT_EQ(member_count(p), 0);
        }
    }
}

TEST_F(PointAttachment, ACylinderHoldsThePointWithinTheToleranceOfItsRadius) {
    const ObjectRef hole = cylinder_at(O, 5.0);
    const ObjectRef on = point_at(make_vec(5.0 + 0.5 * kUp, 0, 0));
    const ObjectRef off = point_at(make_vec(0, 5.0 + 2 * kUp, 0));
    EXPECT_EQ(attach_point_to_surface(111, 1, on, hole), 1);
    EXPECT_EQ(attach_point_to_surface(111, 1, off, hole), 0);
    // Without the test anything is appended, even a line.
    const ObjectRef line = create_line(1, LineValue{O, X});
    EXPECT_EQ(attach_point_to_surface(111, 1, off, line), 0);
    EXPECT_EQ(attach_point_to_surface(111, 0, off, line), 1);
    // Only the last call left a trace, so the two refused calls before it added nothing to the
    // list.
    EXPECT_EQ(members(off), (std::vector<std::int32_t>{xy_plane().serial, line.serial}));
}

TEST_F(PointAttachment, TheSavedPositionIsJudgedAndTheSecondPlaneByTheCurrentOne) {
    const ObjectRef side = plane_at(O, X);
    const ObjectRef cap = plane_at(make_vec(0, 4, 0), Y);
    const ObjectRef p = point_at(make_vec(0, 4, 0));
    ASSERT_EQ(attach_point_to_surface(501, 0, p, side), 1);
    // Moved off the cap plane: the saved position still lies on it, but the
    // current one no longer agrees with both planes.
    const Vec3 moved = make_vec(0, 4.5, 0);
    ObjectRef key = p;
    // Only the current position changes here; the saved one stays at y = 4, on the cap plane.
    set_point(&key, &moved);
    // The current y of 4.5 is 0.5 away from the cap plane at y = 4, so the pair check fails.
    EXPECT_EQ(check_point_surface_pair(0, p, cap), 0);
    EXPECT_EQ(attach_point_to_surface(502, 1, p, cap), 0);
    // With the flag at 0 the same pair is accepted, since neither position is tested.
    EXPECT_EQ(attach_point_to_surface(502, 0, p, cap), 1);
    // A cylinder after a plane is not compared with it.
    EXPECT_EQ(check_point_surface_pair(0, p, cylinder_at(make_vec(30, 0, 0), 1.0)), 1);
}

TEST_F(PointAttachment, RelationsAreMadeOnceAndNeverBackwards) {
    const ObjectRef a = plane_at(O, X);
    const ObjectRef b = plane_at(O, Y);
    const ObjectRef c = plane_at(make_vec(0, 0, 0), make_vec(1, 1, 0));
    const ObjectRef p = point_at(O);
    // The UCS XY plane attached first is listed once.
    EXPECT_EQ(attach_point_to_surface(503, 1, p, xy_plane()), 1);
    // One member and not two: the surface being attached is itself the plane that is put first.
    EXPECT_EQ(members(p), (std::vector<std::int32_t>{xy_plane().serial}));
    EXPECT_EQ(attach_point_to_surface(501, 0, p, a), 1);
    EXPECT_EQ(attach_point_to_surface(501, 0, p, a), 0);
    EXPECT_EQ(attach_point_to_surface(502, 0, p, b), 1);
    // Three members: the angular sites refuse a fourth plane, others take it.
    EXPECT_EQ(attach_point_to_surface(105, 0, p, c), 0);
    EXPECT_EQ(attach_point_to_surface(407, 0, p, c), 0);
    // The limit concerns planes only: at the same site 105 a cylinder is still accepted as the
    // fourth member.
    EXPECT_EQ(attach_point_to_surface(105, 0, p, cylinder_at(O, 1.0)), 1);
    EXPECT_EQ(attach_point_to_surface(104, 0, p, c), 1);
    // The five are the UCS XY plane, a, b, the cylinder and c; the refused calls added none.
    EXPECT_EQ(member_count(p), 5);
    // A plane that lists the point is never made to depend on it.
    const ObjectRef through = plane_at(O, X);
    // The plane now depends on the point, so attaching the point to it would close a circle of
    // dependencies.
    define_plane_through_point(through, p);
    EXPECT_EQ(attach_point_to_surface(501, 0, p, through), 0);
    // Null references are refused.
    EXPECT_EQ(attach_point_to_surface(501, 0, p, ObjectRef{}), 0);
    EXPECT_EQ(attach_point_to_surface(501, 0, ObjectRef{}, a), 0);
}

TEST_F(PointAttachment, PointsCarriedByChainsAreNeverAttached) {
    for (std::int32_t code : {POINT_ON_CURVES, POINT_CHAIN_CUT}) {
        const ObjectRef p = point_at(O);
        set_object_construction(p, code);
        // The point lies on the plane and the flag is 0, so the construction code alone causes the
        // refusal.
        EXPECT_EQ(attach_point_to_surface(501, 0, p, plane_at(O, X)), 0);
    }
}

TEST_F(PointAttachment, WithoutAUcsPlaneTheSurfaceIsTheOnlyMember) {
    drawing_services().ucs_xy_plane = [] { return ObjectRef{}; };
    const ObjectRef p = point_at(O);
    const ObjectRef a = plane_at(O, X);
    EXPECT_EQ(attach_point_to_surface(501, 0, p, a), 1);
    EXPECT_EQ(members(p), (std::vector<std::int32_t>{a.serial}));
}

TEST_F(PointAttachment, AMemberTakenOutClosesTheList) {
    const ObjectRef a = plane_at(O, X);
    const ObjectRef b = plane_at(O, Y);
    const ObjectRef p = point_at(O);
    attach_point_to_surface(501, 0, p, a);
    attach_point_to_surface(502, 0, p, b);
    EXPECT_EQ(remove_member_ref(101, p, a), 1);
    // b moves up from position 3 to position 2, leaving no gap for a walk over positions 1 to
    // member_count to meet.
    EXPECT_EQ(members(p), (std::vector<std::int32_t>{xy_plane().serial, b.serial}));
    EXPECT_EQ(remove_member_ref(101, p, a), 0);
    EXPECT_EQ(object_construction(p), POINT_SURFACES);
}

TEST_F(PointAttachment, APointWasOnTheDrawnSegmentOrArcOnly) {
    const ObjectRef a = point_at(O);
    const ObjectRef b = point_at(make_vec(10, 0, 0));
    const ObjectRef line = create_line(1, LineValue{O, make_vec(10, 0, 0)});
    define_two_point_line(line, a, b);
    ObjectRef arc = make_object(ModelType::ARC);
    // A quarter circle of radius 5 from (5, 0, 0) to (0, 5, 0).
    ArcRecord quarter = arc_from_angles(O, X, Y, 5, 5, 0, 90);
    add_arc(&arc, &quarter);
    struct Case {
        ObjectRef curve;
        Vec3 at;
        int on;
    };
    const double beyond = 2 * kUp;
    // The misses lie on the infinite line and on the full circle but outside the drawn part: just
    // past x = 10, and at 180 degrees where the arc stops at 90. The arc's own end at (0, 5, 0)
    // counts as on it. The plane passes through its point but is no curve, so the answer is 0.
    const Case cases[] = {
        {line, make_vec(4, 0, 0), 1}, {line, make_vec(10 + beyond, 0, 0), 0},
        {arc, make_vec(0, 5, 0), 1},  {arc, make_vec(-5, 0, 0), 0},
        {plane_at(O, Z), O, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(point_was_on_curve(c.curve, point_at(c.at)), c.on) << c.at.x;
    EXPECT_EQ(point_was_on_curve(line, line), 0);
}

TEST_F(PointAttachment, TheParallelMemberPlaneOfAPointOrOfALinesPoints) {
    const ObjectRef a = point_at(O);
    const ObjectRef b = point_at(make_vec(10, 0, 0));
    const ObjectRef across = plane_at(make_vec(10, 0, 0), X);
    attach_point_to_surface(502, 0, b, across);
    // Compared with the attached plane at x = 10, the origin lies elsewhere and the normal is
    // reversed; a match therefore depends on direction alone, whatever its sign.
    const PlaneValue wanted{make_vec(99, 99, 0), make_vec(-1, 0, 0)};
    EXPECT_EQ(find_member_plane_equal(b, wanted).serial, across.serial);
    EXPECT_EQ(find_member_plane_equal(a, wanted).serial, 0);
    const ObjectRef line = create_line(1, LineValue{O, make_vec(10, 0, 0)});
    define_two_point_line(line, a, b);
    // The line's first point has no member planes, so the match must come from its second point,
    // b.
    EXPECT_EQ(find_member_plane_equal(line, wanted).serial, across.serial);
    // Nearly parallel is not parallel.
    EXPECT_EQ(find_member_plane_equal(b, PlaneValue{O, vec_normalize(make_vec(1, 1e-6, 0))}).serial, 0);
}

}  // namespace
}  // namespace kv::test
