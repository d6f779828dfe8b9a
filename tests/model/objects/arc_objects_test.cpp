// ARC constructions: two end points, centre and radius, centre and two
// radii, and the six-parent arc, with the size and centre warnings, the arc
// without a radius item, and the accessors that read the parents by slot.
#include "tests/support/model/object_fixture.h"

#include "model/members.h"
#include "model/objects/arc_objects.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/point_objects.h"

namespace kv::test {
namespace {

using ArcObjects = ObjectTest;

// Reads the whole record before changing it, so the kind and sign of the item survive. Both value
// fields get the same number, which keeps them in step.
void set_item(ObjectRef item, double v) {
    ValueRecord r;
    get_dimension_value(&item, &r);
    r.value = r.secondary_value = v;
    set_dimension_value(&item, &r);
}

// A point where three planes meet: the six-parent arc trusts only points
// that are fully defined.
ObjectRef corner(double x, double y) {
    // The three planes x = x, y = y and z = 0 meet exactly at the point's own coordinates, so
    // defining the point by them does not move it.
    ObjectRef p = create_point(1, make_vec(x, y, 0));
    define_point_3_surfaces(p, plane_at(make_vec(x, 0, 0), X), plane_at(make_vec(0, y, 0), Y), plane_at(O, Z));
    return p;
}

// A quarter of a circle of radius 5 about the origin, from (5, 0) to (0, 5).
ArcRecord quarter(double r = 5.0) {
    // The middle point at 45 degrees picks the 90 degree arc. The two ends alone would also fit
    // the 270 degree arc round the other side.
    return arc_through_three_points(make_vec(r, 0, 0), make_vec(r / std::sqrt(2.0), r / std::sqrt(2.0), 0),
                                    make_vec(0, r, 0));
}

// Keeps the handles of the item and its parents, so a test can edit a parent or compare serials
// after the arc is built.
struct SixParentArc {
    ObjectRef item, radius, centre, start, end;
};

SixParentArc six_parent_arc(ObjectRef centre, ObjectRef start, ObjectRef end, double r = 5.0) {
    // The item starts as the radius 5 quarter whatever r is. A result with another radius or other
    // ends must therefore come from the parents, and an unchanged quarter shows that the stored
    // curve was kept.
    SixParentArc a{create_circle_item(1, quarter()), sized_item(r, ValueKind::RADIAL), centre, start, end};
    define_six_part_arc(a.item, a.radius, centre, start, end, plane_at(O, Z),
                        create_cylinder(1, make_cylinder_record(5.0, O, Z)));
    return a;
}

// The item rebuilt from its parents' current values.
ArcRecord evaluated(ObjectRef item) {
    // Marks the stored values of model 1 as out of date first, so that eval_circle has to rebuild
    // the item instead of handing back its last record.
    set_model_values_valid(1, 0);
    return eval_circle(item);
}

// Leaves the middle point unchecked, so a test that cares which way round the arc runs must
// compare mid itself.
void expect_arc(const ArcRecord& got, Vec3 centre, double radius, Vec3 start, Vec3 end) {
    expect_near(centre, got.centre);
    EXPECT_NEAR(got.radius1, radius, 1e-9);
    expect_near(start, got.start);
    expect_near(end, got.end);
}

TEST_F(ArcObjects, ItemsAreNamedCircleOrArcByTheirRecord) {
    const ObjectRef c = create_circle_item(1, arc_from_circle(O, Z, 2.0));
    const ObjectRef a = create_circle_item(1, quarter());
    EXPECT_STREQ(get_name_record(c).name, ("cir" + std::to_string(c.serial)).c_str());
    EXPECT_STREQ(get_name_record(a).name, ("arc" + std::to_string(a.serial)).c_str());
}

TEST_F(ArcObjects, ACentreRadiusCircleFollowsItsCentreAndItem) {
    ObjectRef centre = point_at(make_vec(4, 4, 0));
    ObjectRef item = create_circle_item(1, quarter());
    // The item is diametral, so 30 gives the radius of 15 expected below. The starting record is a
    // quarter, yet the construction must turn it into a full circle.
    define_centre_radius_arc(item, centre, sized_item(30.0, ValueKind::DIAMETRAL), plane_at(O, Z));
    const ArcRecord got = evaluated(item);
    EXPECT_EQ(arc_is_full_circle(got), 1);
    expect_near(make_vec(4, 4, 0), got.centre);
    EXPECT_NEAR(got.radius1, 15.0, 1e-12);
    EXPECT_EQ(arc_two_point_check(item), 1);

    // Without a radius item the circle keeps its radius and axis.
    ObjectRef kept = create_circle_item(1, arc_from_circle(O, Z, 2.5));
    // The plane's normal is X on purpose: the circle's own axis is Z, so the check below can tell
    // a kept axis from one taken from the plane.
    define_centre_radius_arc(kept, point_at(make_vec(1, 0, 0)), ObjectRef{}, plane_at(O, X));
    const ArcRecord k = evaluated(kept);
    expect_near(make_vec(1, 0, 0), k.centre);
    EXPECT_NEAR(k.radius1, 2.5, 1e-12);
    expect_near(Z, arc_axis(k).direction);
}

TEST_F(ArcObjects, ACentreTwoRadiiArcKeepsItsSavedSweep) {
    // The sweep runs from 300 degrees through 0 to 60, which is 120 degrees. After evaluation the
    // end reads 420, that is 60 + 360, so it stays above the start. The middle falls at 360
    // degrees, which puts it at (1 + 6, 1) = (7, 1).
    const ArcRecord saved = arc_from_angles(O, X, Y, 4.0, 4.0, 300.0, 60.0);
    ObjectRef item = create_circle_item(1, saved);
    define_centre_ends_arc(item, point_at(make_vec(1, 1, 0)), sized_item(6.0, ValueKind::RADIAL),
                           sized_item(6.0, ValueKind::RADIAL), plane_at(O, Z));
    const ArcRecord got = evaluated(item);
    double a1 = 0.0, a2 = 0.0;
    arc_angles(got, a1, a2);
    EXPECT_NEAR(a1, 300.0, 1e-9);
    EXPECT_NEAR(a2, 420.0, 1e-9);
    EXPECT_NEAR(got.radius1, 6.0, 1e-12);
    expect_near(make_vec(7, 1, 0), got.mid);

    ObjectRef s, e;
    EXPECT_EQ(arc_end_points(item, &s, &e), 0);  // no ends appended yet
    set_arc_end_point(item, 1, point_at(O));
    set_arc_end_point(item, 2, point_at(O));
    EXPECT_EQ(arc_end_points(item, &s, &e), 1);
    EXPECT_EQ(arc_point_slot(2, item), 6);
}

TEST_F(ArcObjects, ATwoPointArcMovesWithItsEnds) {
    ObjectRef s = point_at(make_vec(5, 0, 0));
    ObjectRef e = point_at(make_vec(0, 5, 0));
    ObjectRef item = create_circle_item(1, quarter());
    define_two_point_arc(item, s, e);
    // The end point moves after the arc was defined, so the new end can reach the arc through its
    // parent alone. The start must stay where it was.
    const Vec3 moved = make_vec(0, 6, 0);
    set_point(&e, &moved);
    const ArcRecord got = evaluated(item);
    expect_near(make_vec(5, 0, 0), got.start);
    expect_near(make_vec(0, 6, 0), got.end);
    EXPECT_EQ(warning_count(), 0);
}

TEST_F(ArcObjects, ATwoPointArcWhoseEndsMeetIsTooSmall) {
    for (int plain : {1, 0}) {
        SCOPED_TRACE(plain);
        // Each pass begins with a fresh model, so a warning raised in one pass cannot be counted
        // in the next.
        start_from_module_load();
        start_model();
        ObjectRef s = point_at(make_vec(5, 0, 0));
        ObjectRef item = create_circle_item(1, quarter());
        set_object_bit9(item, plain);
        // The second end is a separate point object at the same coordinates: the ends meet by
        // position, not by being the same parent.
        define_two_point_arc(item, s, point_at(make_vec(5, 0, 0)));
        const ArcRecord got = evaluated(item);
        if (plain == 1) {
            // With bit 9 set the arc collapses silently to radius 0. With it clear, the last good
            // curve stays and a warning is raised.
            EXPECT_EQ(got.radius1, 0.0);
            EXPECT_EQ(warning_count(), 0);
        } else {
            expect_arc(got, O, 5.0, make_vec(5, 0, 0), make_vec(0, 5, 0));
            EXPECT_EQ(first_warning(), WARN_ZERO_CURVE);
        }
    }
}

TEST_F(ArcObjects, ASixParentArcFollowsItsRadiusCentreAndEnds) {
    SixParentArc a = six_parent_arc(corner(0, 0), corner(6, 0), corner(0, 6), 6.0);
    const ArcRecord got = evaluated(a.item);
    expect_arc(got, O, 6.0, make_vec(6, 0, 0), make_vec(0, 6, 0));
    EXPECT_EQ(warning_count(), 0);
    EXPECT_EQ(arc_radius_value(a.item).serial, a.radius.serial);
    EXPECT_EQ(arc_centre_point(a.item).serial, a.centre.serial);
    ObjectRef s, e;
    EXPECT_EQ(arc_end_points(a.item, &s, &e), 1);
    EXPECT_EQ(e.serial, a.end.serial);
    EXPECT_EQ(arc_cylinder(a.item).serial, get_member(6, a.item).serial);
}

TEST_F(ArcObjects, ASixParentArcKeepsItsSideWhateverSignItsRadiusItemCarries) {
    // The drawing completion records the side of the chord in the sign of
    // the arc's own radius item; the arc stays on the side it was drawn.
    for (const std::int32_t sign : {-1, -2, 1, 2}) {
        SixParentArc a = six_parent_arc(corner(0, 0), corner(5, 0), corner(0, 5), 5.0);
        ObjectRef key = a.radius;
        ValueRecord r;
        get_dimension_value(&key, &r);
        // The value stays 5 and the sign alone changes, so any difference in the arc would come
        // from the sign.
        r.sign = sign;
        set_dimension_value(&key, &r);
        const ArcRecord got = evaluated(a.item);
        expect_arc(got, O, 5.0, make_vec(5, 0, 0), make_vec(0, 5, 0));
        // Centre, radius and ends are the same for the 90 and the 270 degree arc. The middle point
        // tells them apart: the long way round would put it at about (-3.54, -3.54).
        expect_near(make_vec(5 / std::sqrt(2.0), 5 / std::sqrt(2.0), 0), got.mid);
        EXPECT_EQ(warning_count(), 0) << sign;
    }
}

TEST_F(ArcObjects, ASixParentArcWhoseEndsStayWhileItsRadiusGrowsHasNoCentre) {
    SixParentArc a = six_parent_arc(corner(0, 0), corner(5, 0), corner(0, 5), 5.0);
    // The ends stay 5 from the centre point while the radius becomes 8. Circles of radius 8
    // through both ends have their centres near (-2.57, -2.57) and (7.57, 7.57), neither of which
    // is the origin.
    set_item(a.radius, 8.0);
    evaluated(a.item);
    EXPECT_EQ(first_warning(), WARN_ARC_CENTRES);
    // Evaluated again without marking anything out of date: the failed rebuild must have left the
    // earlier quarter in place.
    expect_arc(eval_circle(a.item), O, 5.0, make_vec(5, 0, 0), make_vec(0, 5, 0));

    // Ends that are not fully defined are not held to the centre.
    start_from_module_load();
    start_model();
    // The same mismatch of 8 against 5, but these points have no defining planes, so no warning is
    // expected. The handles are all made anew because the model was restarted.
    a = six_parent_arc(point_at(O), point_at(make_vec(5, 0, 0)), point_at(make_vec(0, 5, 0)), 8.0);
    evaluated(a.item);
    EXPECT_EQ(warning_count(), 0);
}

TEST_F(ArcObjects, ASixParentArcOfTooSmallASweepCollapsesOrWarns) {
    // The chord from (5, 0) to (5, 0.05) subtends less than a degree.
    for (int plain : {1, 0}) {
        SCOPED_TRACE(plain);
        start_from_module_load();
        start_model();
        // The sweep is about 0.05 / 5 = 0.01 radians, or 0.57 degrees.
        SixParentArc a = six_parent_arc(corner(0, 0), corner(5, 0), corner(5, 0.05));
        set_object_bit9(a.item, plain);
        const ArcRecord got = evaluated(a.item);
        if (plain == 1) {
            // The collapsed arc has its centre and both ends at the origin, not at the end points
            // it was given.
            expect_arc(got, O, 0.0, O, O);
            EXPECT_EQ(warning_count(), 0);
        } else {
            expect_arc(got, O, 5.0, make_vec(5, 0, 0), make_vec(0, 5, 0));
            EXPECT_EQ(first_warning(), WARN_ZERO_CURVE);
        }
    }
}

TEST_F(ArcObjects, ASixParentArcWithoutARadiusItemKeepsItsCurve) {
    // Without a radius item the centre point stands in parent 1 as well; it
    // must not be read as a radius of 0, whatever the item's flags say.
    for (int plain : {1, 0}) {
        SCOPED_TRACE(plain);
        start_from_module_load();
        start_model();
        ObjectRef centre = corner(0, 0);
        ObjectRef item = create_circle_item(1, quarter());
        set_object_bit9(item, plain);
        // The ends lie 6 from the centre while the stored quarter has radius 5, so the check below
        // fails if the curve is rebuilt from the ends.
        define_six_part_arc(item, ObjectRef{}, centre, corner(6, 0), corner(0, 6), plane_at(O, Z),
                            create_cylinder(1, make_cylinder_record(5.0, O, Z)));
        // Confirms the premise of the test: slot 1 holds the centre point, and arc_radius_value
        // must still answer with an empty reference.
        ASSERT_EQ(get_member(1, item).serial, centre.serial);
        EXPECT_EQ(arc_radius_value(item).serial, 0);
        expect_arc(evaluated(item), O, 5.0, make_vec(5, 0, 0), make_vec(0, 5, 0));
        EXPECT_EQ(warning_count(), 0);
    }
}

TEST_F(ArcObjects, ParentsOfTheWrongTypeGiveTheDefaultRecord) {
    ObjectRef item = create_circle_item(1, quarter());
    set_object_bit9(item, 0);
    // A plane stands where the centre point belongs. Bit 9 is clear, so the failure shows up as a
    // warning.
    define_six_part_arc(item, sized_item(5.0, ValueKind::RADIAL), plane_at(O, X), corner(5, 0), corner(0, 5),
                        plane_at(O, Z), ObjectRef{});
    evaluated(item);
    EXPECT_EQ(first_warning(), WARN_ZERO_CURVE);
}

TEST_F(ArcObjects, SurfacesGoToTheSlotsOfTheirConstruction) {
    ObjectRef plane = plane_at(O, Z);
    ObjectRef cylinder = create_cylinder(1, make_cylinder_record(5.0, O, Z));
    ObjectRef circle = create_circle_item(1, arc_from_circle(O, Z, 5.0));
    define_centre_radius_arc(circle, point_at(O), ObjectRef{}, ObjectRef{});
    // The cylinder is passed first and the plane second, yet arc_surfaces below returns the plane
    // first. The order follows the slots, not the arguments.
    set_arc_surfaces(circle, cylinder, plane);
    ObjectRef a, b;
    ASSERT_EQ(arc_surfaces(circle, &a, &b), 1);
    EXPECT_EQ(a.serial, plane.serial);
    EXPECT_EQ(b.serial, cylinder.serial);
    EXPECT_EQ(arc_cylinder(circle).serial, cylinder.serial);
    // Index 1 asks for the centre, which is parent 1 here. The answer is -1 when the construction
    // has no such point, as for the two-point arc below.
    EXPECT_EQ(arc_point_slot(1, circle), 1);
    EXPECT_EQ(arc_point_slot(2, circle), -1);

    ObjectRef two = create_circle_item(1, quarter());
    define_two_point_arc(two, point_at(O), point_at(X));
    EXPECT_EQ(arc_surfaces(two, &a, &b), 0);
    EXPECT_EQ(arc_centre_point(two).serial, 0);
    EXPECT_EQ(arc_point_slot(1, two), -1);
    EXPECT_EQ(arc_point_slot(3, two), 2);
}

}  // namespace
}  // namespace kv::test
