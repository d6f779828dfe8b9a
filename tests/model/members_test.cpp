// Members and relation helpers: where each line construction keeps its
// defining points and bounding surfaces, and the planes and value items
// found from them.
#include <gtest/gtest.h>

#include "model/members.h"
#include "tests/support/model/model_fixture.h"

namespace kv::test {
namespace {

// Builds lines by construction code and checks which members count as their bounding surfaces,
// defining points and end planes. The answers depend on two hooks, the origin test and the UCS
// plane, which read the globals below; a test changes these between calls and asks again about the
// same line. The set-up empties them before installing the hooks, so a plane of an earlier test
// cannot take part. Value items are made-up references whose serial is 1000 plus the plane's,
// which lets a result be traced to its plane.
ObjectRef origin_plane;
ObjectRef ucs_plane;
// An emptied origin_plane has serial 0, which no plane made here carries, so the hook then answers
// 0 for all of them.
int is_origin(ObjectRef p) { return p.serial == origin_plane.serial ? 1 : 0; }
ObjectRef the_ucs_plane() { return ucs_plane; }
ObjectRef value_of_plane(ObjectRef p) { return ObjectRef{1, 1000 + p.serial, 0, 0, 0}; }

class MembersTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        init_load_model();
        origin_plane = ObjectRef{};
        ucs_plane = ObjectRef{};
        plane_chain_services().is_origin_plane = is_origin;
        drawing_services().ucs_xy_plane = the_ucs_plane;
        plane_chain_services().plane_dimension_value = value_of_plane;
    }
    ObjectRef plane(Vec3 normal) {
        ObjectRef ref = make_object(ModelType::PLANE);
        const PlaneValue v{{0, 0, 0}, normal};
        add_plane(&ref, &v);
        return ref;
    }
    // The direction goes into the value record and the members into positions 1, 2 and so on in
    // list order. The code then decides what each position means, so the order of the list
    // matters.
    ObjectRef line(std::int32_t code, std::initializer_list<ObjectRef> members, Vec3 direction) {
        ObjectRef ref = make_object(ModelType::LINE);
        const LineValue v{{0, 0, 0}, direction};
        add_line(&ref, &v);
        define(ref, code, members);
        return ref;
    }
};

TEST_F(MembersTest, EndMembersByConstruction) {
    const ObjectRef p1 = plane({1, 0, 0}), p2 = plane({0, 1, 0}), p3 = plane({0, 0, 1});
    const ObjectRef pt = make_object(ModelType::POINT);
    ObjectRef e1, e2;
    const ObjectRef meeting = line(LINE_TWO_PLANES, {p1, p2}, {0, 0, 1});
    ASSERT_EQ(get_end_members(meeting, &e1, &e2), 1);
    EXPECT_EQ(e1.serial, p2.serial) << "the second plane comes first unless it is an origin";
    EXPECT_EQ(e2.serial, p1.serial);
    origin_plane = p2;
    get_end_members(meeting, &e1, &e2);
    EXPECT_EQ(e1.serial, p1.serial);
    // p2 is still marked as an origin, so both rules now apply at once. The UCS rule wins: p1
    // gives up the first place to p2, although p2 is an origin.
    ucs_plane = p1;
    get_end_members(meeting, &e1, &e2);
    EXPECT_EQ(e1.serial, p2.serial) << "the UCS plane is never the first end member";
    const ObjectRef through = line(LINE_POINT_TWO_PLANES, {pt, p1, p3}, {0, 1, 0});
    // Without this the origin and UCS marks set above would still steer the order. Here the planes
    // stand at 2 and 3 behind the point, so p3 is the second plane and comes first.
    origin_plane = ucs_plane = ObjectRef{};
    ASSERT_EQ(get_end_members(through, &e1, &e2), 1);
    EXPECT_EQ(e1.serial, p3.serial);
    const ObjectRef other = line(-2006, {p1, p2}, {1, 0, 0});
    EXPECT_EQ(get_end_members(other, &e1, &e2), 0);
    // A refused code also empties the outputs: e1 held p3 from the call before.
    EXPECT_EQ(e1.serial, 0);
    set_end_members(other, p3, p3);
    EXPECT_EQ(get_member(1, other).serial, p1.serial) << "unknown codes store nothing";
    const ObjectRef two_points = line(LINE_TWO_POINTS, {pt, make_object(ModelType::POINT)}, {1, 0, 0});
    // The two points keep positions 1 and 2, so the end surfaces go to 3 and 4 and the next free
    // position is 5.
    set_end_members(two_points, p1, p2);
    EXPECT_EQ(get_member(3, two_points).serial, p1.serial);
    EXPECT_EQ(get_member(4, two_points).serial, p2.serial);
    EXPECT_EQ(set_member_after_last(two_points, p3), 1);
    EXPECT_EQ(get_member(5, two_points).serial, p3.serial);
    EXPECT_EQ(set_member_after_last(ObjectRef{1, 999, 0, 0, 0}, p3), -1);
}

TEST_F(MembersTest, DefiningMembersNeedDistinctPointsAndADirection) {
    const ObjectRef a = make_object(ModelType::POINT), b = make_object(ModelType::POINT);
    const ObjectRef p1 = plane({1, 0, 0}), p2 = plane({0, 1, 0});
    ObjectRef x, y;
    EXPECT_EQ(line_defining_members(line(LINE_TWO_POINTS, {a, b}, {1, 0, 0}), &x, &y), 1);
    EXPECT_EQ(y.serial, b.serial);
    EXPECT_EQ(line_defining_members(line(LINE_TWO_POINTS, {a, b}, {0, 0, 0}), &x, &y), 0);
    // A failed call clears x, which held a from the successful one, so an old point cannot be
    // taken for an answer.
    EXPECT_EQ(x.serial, 0);
    EXPECT_EQ(line_defining_members(line(LINE_TWO_POINTS, {a, a}, {1, 0, 0}), &x, &y), 0);
    EXPECT_EQ(line_defining_members(line(LINE_TWO_PLANES, {p1, p2}, {0, 0, 1}), &x, &y), 0);
    // This construction has one defining point. The call still succeeds and leaves the second
    // output empty, so callers have to check y before using it.
    EXPECT_EQ(line_defining_members(line(LINE_POINT_TWO_PLANES, {a, p1, p2}, {0, 0, 1}), &x, &y), 1);
    EXPECT_EQ(x.serial, a.serial);
    EXPECT_EQ(y.serial, 0);
}

TEST_F(MembersTest, EndPlanesAreTheParallelPlanesThroughTheEndPoints) {
    // A horizontal line from a to b, bounded by two vertical planes; each end
    // point also lies on the line's own horizontal plane.
    const ObjectRef own = plane({0, 1, 0});
    // The normals +x and -x both run along the line direction (5, 0, 0), so neither sign nor
    // length may matter. The planes own and z have normals across the line and must be passed
    // over.
    const ObjectRef left = plane({1, 0, 0}), right = plane({-1, 0, 0});
    const ObjectRef z = plane({0, 0, 1});
    const ObjectRef a = make_object(ModelType::POINT), b = make_object(ModelType::POINT);
    define(a, -2008, {own, left, z});
    define(b, -2008, {own, right, z});
    // Positions 3 and 4 hold own and z as end surfaces. Once z is marked as an origin below, the
    // value item has to come from own.
    const ObjectRef ab = line(LINE_TWO_POINTS, {a, b, own, z}, {5, 0, 0});
    EXPECT_EQ(line_end_plane(1, ab).serial, left.serial);
    EXPECT_EQ(line_end_plane(2, ab).serial, right.serial);
    ObjectRef p1, p2;
    EXPECT_EQ(line_member_planes(ab, &p1, &p2), 1);
    EXPECT_EQ(p2.serial, right.serial);
    // The value item of the first end plane that is not an origin.
    origin_plane = z;
    EXPECT_EQ(end_dimension_object(ab).serial, 1000 + own.serial);
}

}  // namespace
}  // namespace kv::test
