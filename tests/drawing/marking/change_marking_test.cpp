// Change marking: points off their planes within and beyond the tolerances,
// the sites that refuse, the write-back request and the answer before the
// first mark of a load.
#include "drawing/marking/change_marking.h"

#include "foundation/geometry/arcs.h"
#include "model/objects/arc_objects.h"
#include "model/objects/line_objects.h"
#include "model/objects/point_objects.h"
#include "tests/support/model/object_fixture.h"

namespace kv::test {
namespace {

// Exercises the change-marking calls on real plane, point, line and arc objects and reads the
// outcome from three places: the object's own flag, the entity record and the running count in
// change_marking_state(). The off-plane tests feed a distance through a plane and expect a mark
// inside a narrow band. The remaining tests follow a mark outwards, to the count, to the
// write-back request and to the records of curves built on a marked plane. The count runs on
// within a test, so it is compared as a difference where several marks may occur.
constexpr double kUp = 1e-3;

class ChangeMarking : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        // The table's distances are multiples of this value, so the upper edge of the band is
        // 0.001 here whatever the default tolerance is.
        active_tolerances().up_length = kUp;
    }
    static std::int32_t marked_count() { return change_marking_state().changed_count; }
};

// The expected result is an int because it serves twice: as the object's flag and as the amount
// the count must rise by.
struct OffPlaneCase {
    const char* name;
    std::int32_t site;
    double distance;
    int marked;
};

// Marks are expected between the two tolerances: 0.000005 is too small to matter, 0.0005 on either
// side is a change, and 0.0015 means the point does not belong to the plane. The last two rows
// reuse the good distance 0.0005, so that the site alone decides.
const OffPlaneCase kOffPlane[] = {
    {"on the plane needs no change", 6, 0.0, 0},           {"within LO_LENGTH_TOL needs no change", 6, 0.5e-5, 0},
    {"half of UP_LENGTH_TOL off", 6, 0.5 * kUp, 1},        {"exactly UP_LENGTH_TOL off", 6, kUp, 1},
    {"below the plane counts the same", 6, -0.5 * kUp, 1}, {"farther off is not on the plane at all", 6, 1.5 * kUp, 0},
    {"a negative site refuses", -6, 0.5 * kUp, 0},         {"site zero refuses", 0, 0.5 * kUp, 0},
};

TEST_F(ChangeMarking, APointSlightlyOffItsPlaneMarksTheObject) {
    for (const OffPlaneCase& c : kOffPlane) {
        SCOPED_TRACE(c.name);
        const ObjectRef plane = plane_at(make_vec(0, 0, 2), Z);
        const ObjectRef object = point_at(make_vec(5, 5, 2 + c.distance));
        // Cases share one fixture and the count keeps growing, so each case measures its own step
        // from here.
        const std::int32_t before = marked_count();
        mark_if_point_off_plane(c.site, plane, make_vec(5, 5, 2 + c.distance), object);
        EXPECT_EQ(is_change_marked(object), c.marked);
        EXPECT_EQ(marked_count() - before, c.marked);
    }
}

TEST_F(ChangeMarking, APointObjectIsTestedAtItsCurrentPosition) {
    // The completion step passes its positive site for a line's end point.
    const ObjectRef plane = plane_at(O, X);
    // The line runs along Y at x = 0.0004, so it is off the X plane by 0.0004, inside the band
    // from 0.00001 to 0.001.
    const ObjectRef line = create_line(1, LineValue{make_vec(0.0004, 0, 0), Y});
    const ObjectRef end = point_at(make_vec(0.0004, 0, 0));
    mark_point_plane_change(6, plane, end, line);
    EXPECT_EQ(is_change_marked(line), 1);
    EXPECT_EQ(object_was_change_marked(line), 1);

    // Only a PLANE is a plane to be off.
    const ObjectRef other = create_line(1, LineValue{O, Y});
    // A point object stands in the plane's place, so the call has to refuse by type; the fresh
    // line shows that no mark was made.
    mark_point_plane_change(6, end, end, other);
    EXPECT_EQ(is_change_marked(other), 0);
}

TEST_F(ChangeMarking, NothingCountsAsMarkedBeforeTheFirstMarkOfTheLoad) {
    const ObjectRef stale = point_at(O);
    // Sets the flag directly, without mark_object_changed, so the object looks changed although
    // the load has had no mark yet.
    set_change_marked(stale, 1);
    EXPECT_EQ(object_was_change_marked(stale), 0);

    const ObjectRef moved = point_at(make_vec(1, 0, 0));
    mark_object_changed(7, moved);
    // Marking the same object again must leave the count at 1.
    mark_object_changed(7, moved);
    EXPECT_EQ(marked_count(), 1);
    EXPECT_EQ(object_was_change_marked(moved), 1);
    EXPECT_EQ(object_was_change_marked(point_at(make_vec(2, 0, 0))), 0);
}

TEST_F(ChangeMarking, AnEntityIsMarkedForWriteBackOnlyWithAFlagAndAValidIndex) {
    const std::int32_t index = add_entity(EntityName{{1, 2}});
    mark_entity_for_write_back(0, index);
    EXPECT_EQ(entity_record(index)->changed, 0);
    // The record just added is the last one, so index + 1 lies past the end; 0 is refused because
    // records are numbered from 1.
    mark_entity_for_write_back(1, index + 1);
    mark_entity_for_write_back(1, 0);
    EXPECT_EQ(entity_record(index)->changed, 0);
    mark_entity_for_write_back(1, index);
    EXPECT_EQ(entity_record(index)->changed, 1);
}

TEST_F(ChangeMarking, AMarkedPlaneFlagsTheLinesAndArcsBuiltOnIt) {
    const ObjectRef side = plane_at(make_vec(0, 2, 0), Y);
    const ObjectRef across = plane_at(make_vec(5, 0, 0), X);
    const ObjectRef floor = plane_at(O, Z);
    auto record = [](EntityKind kind, ObjectRef object) {
        // The name is built from the current count, which gives each record of this test a
        // different one.
        const std::int32_t index = add_entity(EntityName{{entity_count() + 1, 9}});
        set_entity_kind(index, kind);
        entity_record(index)->object = object;
        return index;
    };
    // A line whose record names the plane as one of its surfaces.
    const std::int32_t on_side = record(EntityKind::LINE, create_line(1, LineValue{make_vec(0, 2, 0), X}));
    entity_record(on_side)->surface_2 = side;
    // A circle whose centre point stands on the plane.
    const ObjectRef centre = point_at(make_vec(5, 2, 0));
    // The link from plane to circle is indirect: the centre lists the plane as a surface, and the
    // circle is defined by that centre.
    define_point_3_surfaces(centre, side, across, floor);
    const ObjectRef circle = create_circle_item(1, arc_from_circle(make_vec(5, 2, 0), Z, 1));
    define_centre_radius_arc(circle, centre, ObjectRef{}, ObjectRef{});
    const std::int32_t round = record(EntityKind::CIRCLE, circle);
    // A line elsewhere.
    const std::int32_t apart = record(EntityKind::LINE, create_line(1, LineValue{make_vec(0, 9, 0), X}));

    mark_object_changed(3, side);
    EXPECT_NE(entity_record(on_side)->flags & ENTITY_NOT_TO_DIMENSION, 0u);
    EXPECT_NE(entity_record(round)->flags & ENTITY_NOT_TO_DIMENSION, 0u);
    EXPECT_EQ(entity_record(apart)->flags & ENTITY_NOT_TO_DIMENSION, 0u);
    // The line and circle get a flag in their records but are not change-marked themselves, so the
    // plane accounts for the whole count.
    EXPECT_EQ(marked_count(), 1);
}

}  // namespace
}  // namespace kv::test
