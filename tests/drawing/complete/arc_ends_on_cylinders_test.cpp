// Arc ends on cylinders and lines along cylinders, on small hand-made
// models: an arc end whose plane is dimensioned from the plane through the
// arc's centre gets that dimension measured from the cylinder; a claimed
// radius and a cylinder whose first arc has no ends are left alone; a side
// line of a cylinder trades the drawing plane for the cylinder.
#include "drawing/complete/arc_ends_on_cylinders.h"

#include <set>

#include "drawing/complete/geometry_completion.h"
#include "foundation/geometry/arcs.h"
#include "model/members.h"
#include "model/objects/arc_objects.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/line_objects.h"
#include "model/objects/point_objects.h"
#include "model/objects/value_items.h"
#include "tests/support/model/object_fixture.h"

namespace kv::test {
namespace {

ObjectRef g_xy;

class ArcEndsOnCylinders : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        set_registry_current_model(1);
        g_xy = plane_at(O, Z);
        drawing_services().ucs_xy_plane = [] { return g_xy; };
    }

    // A point where the planes meet.
    static ObjectRef meet(Vec3 p, ObjectRef a, ObjectRef b) {
        const ObjectRef point = point_at(p);
        define_point_3_surfaces(point, a, b, g_xy);
        return point;
    }
    // A plane at distance d from its base, tied by a free distance item.
    static ObjectRef offset_plane(ObjectRef base, Vec3 n, double d, ObjectRef* item) {
        *item = sized_item(d, ValueKind::LINEAR);
        const ObjectRef plane = plane_at(vec_scale(n, d), n);
        define_offset_plane(0, plane, base, *item);
        return plane;
    }

    // A quarter arc of radius 5 about the origin from (5,0) to (0,5) on its
    // cylinder, the ends on planes dimensioned from the centre's planes.
    struct QuarterArc {
        ObjectRef cylinder, radius, arc, start, end, start_item, end_item;
    };
    // With `circle_first`, a full circle on the cylinder comes before the arc.
    static QuarterArc quarter_arc(bool circle_first = false) {
        QuarterArc q;
        const ObjectRef across_x = plane_at(O, X);
        const ObjectRef across_y = plane_at(O, Y);
        const ObjectRef centre = meet(O, across_x, across_y);
        q.radius = sized_item(5, ValueKind::RADIAL);
        q.cylinder = cylinder_at(O, 5);
        define_cylinder(q.cylinder, centre, q.radius, g_xy);
        if (circle_first) {
            const ObjectRef circle = create_circle_item(1, arc_from_circle(O, Z, 5));
            define_centre_radius_arc(circle, centre, q.radius, g_xy);
            set_arc_surfaces(circle, g_xy, q.cylinder);
        }
        const ObjectRef right = offset_plane(across_x, X, 5, &q.start_item);
        const ObjectRef top = offset_plane(across_y, Y, 5, &q.end_item);
        q.start = meet(make_vec(5, 0, 0), right, across_y);
        q.end = meet(make_vec(0, 5, 0), across_x, top);
        q.arc = create_circle_item(1, arc_from_angles(O, X, Y, 5, 5, 0, 90));
        define_six_part_arc(q.arc, sized_item(5, ValueKind::RADIAL), centre, q.start, q.end, g_xy, q.cylinder);
        return q;
    }
};

TEST_F(ArcEndsOnCylinders, AnEndPlaneDimensionedFromTheCentreIsMeasuredFromTheCylinder) {
    const QuarterArc q = quarter_arc();
    EXPECT_EQ(constrain_arcs_on_cylinders(), 0);
    for (const auto& [item, end] : {std::pair{q.start_item, q.start}, {q.end_item, q.end}}) {
        EXPECT_EQ(object_construction(item), VALUE_SURFACE_DISTANCE);
        EXPECT_EQ(get_member(1, item).serial, q.cylinder.serial);
        EXPECT_EQ(get_member(2, item).serial, end.serial);
    }
}

TEST_F(ArcEndsOnCylinders, AClaimedRadiusOrAnArcWithoutEndsLeavesTheDimensionsAlone) {
    // The arc's own radius claimed by a constraint step.
    QuarterArc claimed = quarter_arc();
    set_dimension_value_tag(arc_radius_value(claimed.arc), 5);
    // A cylinder whose first arc is a full circle: its later arcs are not
    // looked at.
    const QuarterArc behind = quarter_arc(true);
    EXPECT_EQ(constrain_arcs_on_cylinders(), 0);
    for (const QuarterArc& q : {claimed, behind}) {
        EXPECT_EQ(object_construction(q.start_item), CONSTRUCTION_UNDEFINED);
        EXPECT_EQ(object_construction(q.end_item), CONSTRUCTION_UNDEFINED);
    }
}

TEST_F(ArcEndsOnCylinders, ASideLineOfACylinderTradesTheDrawingPlaneForIt) {
    // Lines parallel to a cylinder's axis: one at its radius, one farther.
    const ObjectRef cylinder = cylinder_at(O, 5);
    struct Case {
        double x;
        bool tied;
    };
    for (const Case c : {Case{5, true}, Case{7, false}}) {
        const ObjectRef side = plane_at(make_vec(c.x, 0, 0), X);
        const ObjectRef a = point_at(make_vec(c.x, 0, 0));
        const ObjectRef b = point_at(make_vec(c.x, 0, 3));
        const ObjectRef line = create_line(1, LineValue{make_vec(c.x, 0, 0), make_vec(0, 0, 3)});
        define_two_point_line(line, a, b);
        set_defining_surfaces(line, side, g_xy);
        associate_line_to_cylinders(line);
        ObjectRef s1, s2;
        ASSERT_EQ(get_defining_surfaces(line, &s1, &s2), 1);
        const std::set<std::int32_t> want{side.serial, c.tied ? cylinder.serial : g_xy.serial};
        EXPECT_EQ((std::set<std::int32_t>{s1.serial, s2.serial}), want) << c.x;
    }
}

}  // namespace
}  // namespace kv::test
