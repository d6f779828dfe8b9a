// The curve-pair builders on small drawings: two touching circles made
// tangent (outside and inside, either one larger) stay tangent when a radius
// changes; arcs meeting end to end keep their meeting point on both circles;
// a follower already on the concentric cylinder gets a tangent value of the
// other radii instead; which arc leads, case by case; what counts as a fixed
// and a drawn value; curves of a recognised feature left alone; and the ends
// where a line and an arc meet attached to both.
#include "constraints/curves/curve_pairs.h"

#include <string>
#include <vector>

#include "constraints/constraint_count.h"
#include "constraints/curves/curves_tangent.h"
#include "dimensions/records/equal_links.h"
#include "model/object_registry.h"
#include "tests/support/drawing/completion_fixture.h"

namespace kv::test {
namespace {

using kvtest::circle;
using kvtest::line;

Vec3 at(double x, double y) { return make_vec(x, y, 0); }

class CurvePairs : public CompletionTest {
protected:
    void TearDown() override {
        reset_curve_pair_skips();
        CompletionTest::TearDown();
    }

    static ObjectRef centre(ObjectRef arc) { return arc_centre_point(arc); }
    static ObjectRef radius(ObjectRef arc) { return cylinder_radius_value(arc_cylinder(arc)); }
    static double centre_distance(ObjectRef a, ObjectRef b) {
        return point_distance(stored_arc(a).centre, stored_arc(b).centre);
    }

    // The concentric cylinders among the point's members.
    static std::vector<ObjectRef> concentric_members(ObjectRef point) {
        std::vector<ObjectRef> found;
        for (std::int32_t i = 1; i <= member_count(point); ++i) {
            const ObjectRef m = get_member(i, point);
            if (object_construction(m) == CYLINDER_CONCENTRIC) found.push_back(m);
        }
        return found;
    }

    static std::int32_t objects_of(ModelType type) {
        std::int32_t n = 0, cursor = 0;
        ObjectRef x;
        while (next_object_of_type(type, &cursor, &x) == 1) ++n;
        return n;
    }

    // A plane through the point parallel to x = 0, offset from another by a
    // value item that is fixed (tagged) and drawn (tied to entity 1) as asked.
    static ObjectRef dimensioned_plane(Vec3 p, bool fixed, bool drawn) {
        const ObjectRef base = plane_at(vec_add(p, at(-7, 0)), X);
        const ObjectRef plane = plane_at(p, X);
        const ObjectRef item = dimension_plane_from_plane(plane, base);
        if (fixed) set_dimension_value_tag(item, 1);
        if (drawn) set_object_entity_index(item, 1);
        return plane;
    }
};

// Two full circles touching, the first in the list leading: the second's
// centre keeps the tangent distance from the first's axis when either
// radius changes.
TEST_F(CurvePairs, TouchingCirclesStayTangentWhenARadiusChanges) {
    struct Case {
        const char* what;
        Vec3 ca;
        double ra;
        Vec3 cb;
        double rb;
        std::int32_t orientation;
        bool change_leader;
        double new_radius;
    };
    const Case cases[] = {
        {"outside, the follower grows", at(100, 100), 10, at(125, 100), 15, 1, false, 20},
        {"outside, the leader grows", at(100, 100), 10, at(125, 100), 15, 1, true, 12},
        {"inside the leader, the follower grows", at(100, 100), 30, at(110, 100), 20, -1, false, 25},
        {"the leader inside the follower, the leader shrinks", at(100, 100), 20, at(110, 100), 30, -2, true, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load_case(
            kvtest::entities_drawing({circle("A", "0", c.ca.x, c.ca.y, c.ra), circle("B", "0", c.cb.x, c.cb.y, c.rb)}));
        const ObjectRef a = arc_at(c.ca, c.ra);
        const ObjectRef b = arc_at(c.cb, c.rb);
        dimension_constraint_count() = 0;
        ASSERT_EQ(choose_leading_arc(a, b), 2) << "a free full circle leads";
        ASSERT_EQ(arc_arc_pair(a, b), 1);
        EXPECT_EQ(dimension_constraint_count(), 1);
        const std::vector<ObjectRef> k = concentric_members(centre(b));
        ASSERT_EQ(k.size(), 1u);
        EXPECT_EQ(get_member(1, k[0]).serial, arc_cylinder(a).serial) << "around the leader's axis";
        const ObjectRef offset = get_member(2, k[0]);
        EXPECT_EQ(stored_value_record(offset).sign, c.orientation);
        EXPECT_EQ(follow_equal_links(offset).serial, radius(b).serial) << "the offset follows the follower's radius";
        EXPECT_TRUE(concentric_members(centre(a)).empty()) << "the leader stays free";
        evaluate_and_save();
        ASSERT_EQ(warning_count(), 0);

        ASSERT_EQ(change(radius(c.change_leader ? a : b), c.new_radius), 0);
        const double ra = stored_arc(a).radius1;
        const double rb = stored_arc(b).radius1;
        EXPECT_NEAR(c.change_leader ? ra : rb, c.new_radius, 1e-9);
        const double tangent = c.orientation > 0 ? ra + rb : std::fabs(ra - rb);
        EXPECT_NEAR(centre_distance(a, b), tangent, 1e-9);
    }
}

// Two half circles meeting at (110,100) where they touch: the meeting ends
// go onto both cylinders and stay on both circles when the leader grows,
// the follower's centre keeping the tangent distance.
TEST_F(CurvePairs, ArcsMeetingEndToEndKeepTheirMeetingPointOnBothCircles) {
    load(kvtest::entities_drawing({arc("A", 100, 100, 10, 180, 360), arc("B", 120, 100, 10, 0, 180)}));
    const ObjectRef a = arc_at(at(100, 100), 10);
    const ObjectRef b = arc_at(at(120, 100), 10);
    EXPECT_EQ(choose_leading_arc(a, b), 2) << "B ends on A's circle";
    ASSERT_EQ(arc_arc_pair(a, b), 1);
    ObjectRef a_start, a_end, b_start, b_end;
    ASSERT_EQ(arc_end_points(a, &a_start, &a_end), 1);
    ASSERT_EQ(arc_end_points(b, &b_start, &b_end), 1);
    for (const ObjectRef end : {a_end, b_end}) {
        EXPECT_GT(find_member(end, arc_cylinder(a)), 0);
        EXPECT_GT(find_member(end, arc_cylinder(b)), 0);
    }
    EXPECT_EQ(find_member(a_start, arc_cylinder(b)), 0) << "an end away from the other arc is left alone";
    evaluate_and_save();
    ASSERT_EQ(change(radius(a), 14), 0);
    // The centres and the meeting point; the arcs' other ends are free here
    // and keep their places.
    const Vec3 ca = stored_point(centre(a));
    const Vec3 cb = stored_point(centre(b));
    EXPECT_NEAR(point_distance(ca, cb), 24, 1e-9);
    for (const ObjectRef end : {a_end, b_end}) {
        const Vec3 p = stored_point(end);
        EXPECT_NEAR(point_distance(p, ca), 14, 1e-9);
        EXPECT_NEAR(point_distance(p, cb), 10, 1e-9);
    }
}

// Y touches X outside and D inside, X and D concentric. Once Y's centre
// keeps its distance from D's axis, making X and Y tangent finds that
// cylinder already at the tangent distance: no new cylinder, and one of the
// three radius items becomes the tangent value of the other two, chosen by
// their entity indices. The others still drive the geometry.
TEST_F(CurvePairs, AFollowerOnTheTangentCylinderAlreadyGetsATangentValue) {
    enum Item { RX, RY, RD };
    struct Case {
        const char* what;
        std::int32_t ex, ey, ed;
        Item chosen;
        Item first, second;  // its parents, in the order of its formula
        Item changed;
        double new_value;
    };
    const Case cases[] = {
        {"Y's radius without an entity", 0, 0, 0, RY, RD, RX, RD, 40},
        {"X's radius without an entity", 0, 2, 3, RX, RD, RY, RD, 40},
        {"D's radius without an entity", 2, 3, 0, RD, RX, RY, RY, 15},
        {"X's the youngest entity", 5, 2, 3, RX, RD, RY, RY, 8},
        {"Y's the youngest entity", 2, 5, 3, RY, RD, RX, RX, 14},
        {"D's the youngest entity", 2, 3, 5, RD, RX, RY, RX, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load_case(kvtest::entities_drawing(
            {circle("D", "0", 100, 100, 30), circle("X", "0", 100, 100, 10), circle("Y", "0", 120, 100, 10)}));
        const ObjectRef d = arc_at(at(100, 100), 30);
        const ObjectRef x = arc_at(at(100, 100), 10);
        const ObjectRef y = arc_at(at(120, 100), 10);
        const ObjectRef items[] = {radius(x), radius(y), radius(d)};
        set_object_entity_index(items[RX], c.ex);
        set_object_entity_index(items[RY], c.ey);
        set_object_entity_index(items[RD], c.ed);
        ASSERT_EQ(constrain_arcs_tangent(d, y), 1);
        evaluate_and_save();
        const std::int32_t cylinders = objects_of(ModelType::CYLINDER);
        dimension_constraint_count() = 0;
        ASSERT_EQ(constrain_arcs_tangent(x, y), 1);
        EXPECT_EQ(dimension_constraint_count(), 1);
        EXPECT_EQ(objects_of(ModelType::CYLINDER), cylinders) << "no new cylinder";
        const ObjectRef chosen = items[c.chosen];
        ASSERT_EQ(object_construction(chosen), VALUE_TANGENT);
        EXPECT_EQ(get_member(1, chosen).serial, items[c.first].serial);
        EXPECT_EQ(get_member(2, chosen).serial, items[c.second].serial);
        // The value stored is the one the evaluation gives.
        const double before = stored_value_record(chosen).secondary_value;
        evaluate_and_save();
        ASSERT_EQ(warning_count(), 0);
        EXPECT_NEAR(stored_value_record(chosen).secondary_value, before, 1e-9);

        ASSERT_EQ(change(items[c.changed], c.new_value), 0);
        const double rx = stored_arc(x).radius1, ry = stored_arc(y).radius1, rd = stored_arc(d).radius1;
        EXPECT_GT(ry, 0.0);
        EXPECT_NEAR(rd, rx + 2 * ry, 1e-9);
        EXPECT_NEAR(centre_distance(x, y), rx + ry, 1e-9);
        EXPECT_NEAR(centre_distance(d, y), rd - ry, 1e-9);
    }
}

// Which arc leads, by what ties the two centres: A (100,100) r10 and B
// (125,100) r15, both full circles. A centre is tied by attaching it to
// planes whose values are fixed or drawn, or to cylinders around the other
// arc's axis.
TEST_F(CurvePairs, TheLeadingArcFollowsFromWhatTiesTheCentres) {
    enum Tie { FreePlane, FixedPlane, DrawnPlane, AroundOther, Unrelated };
    struct Case {
        const char* what;
        std::vector<Tie> a, b;
        bool a_radius_fixed, b_radius_fixed;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"neither tied, A a full circle", {}, {}, false, false, 2},
        {"B on a fixed plane", {}, {FixedPlane}, false, false, 2},
        {"B on a free plane", {}, {FreePlane}, false, false, 1},
        {"A on a fixed plane", {FixedPlane}, {}, false, false, 1},
        {"A on a free plane", {FreePlane}, {}, false, false, 2},
        {"B on two cylinders, one around A", {}, {AroundOther, Unrelated}, false, false, 3},
        {"B on two planes", {}, {FreePlane, FreePlane}, false, false, 1},
        {"A on two cylinders, one around B", {Unrelated, AroundOther}, {}, false, false, 3},
        {"A on two planes", {FreePlane, FreePlane}, {}, false, false, 2},
        {"one each, B's fixed", {FixedPlane}, {FixedPlane}, false, false, 2},
        {"one each, A's fixed", {FixedPlane}, {FreePlane}, false, false, 1},
        {"one each, B's radius free", {FreePlane}, {FreePlane}, true, false, 2},
        {"one each, A's radius free", {FreePlane}, {FreePlane}, false, true, 1},
        {"one each, radii fixed, A's drawn", {DrawnPlane}, {DrawnPlane}, true, true, 2},
        {"one each, radii fixed, B's drawn", {FreePlane}, {DrawnPlane}, true, true, 1},
        {"one each, radii fixed, none drawn", {FreePlane}, {FreePlane}, true, true, 2},
        {"A on one, B on two", {FreePlane}, {FreePlane, FreePlane}, false, false, 1},
        {"A on two, B on one", {FreePlane, FreePlane}, {FreePlane}, false, false, 2},
        {"both centres fully tied", {FreePlane, FreePlane}, {FixedPlane, FixedPlane}, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load_case(kvtest::entities_drawing({circle("A", "0", 100, 100, 10), circle("B", "0", 125, 100, 15)}));
        const ObjectRef a = arc_at(at(100, 100), 10);
        const ObjectRef b = arc_at(at(125, 100), 15);
        const auto tie = [&](ObjectRef arc, ObjectRef other, const std::vector<Tie>& ties) {
            const Vec3 p = stored_arc(arc).centre;
            for (const Tie t : ties) {
                ObjectRef surface;
                if (t == AroundOther || t == Unrelated) {
                    surface = cylinder_at(p, 5);
                    define_concentric_cylinder(surface, t == AroundOther ? arc_cylinder(other) : cylinder_at(p, 1),
                                               value_item(5));
                } else {
                    surface = dimensioned_plane(p, t == FixedPlane, t == DrawnPlane);
                }
                ASSERT_EQ(attach_point_to_surface(0, 0, centre(arc), surface), 1);
            }
        };
        tie(a, b, c.a);
        tie(b, a, c.b);
        if (c.a_radius_fixed) set_dimension_value_tag(radius(a), 1);
        if (c.b_radius_fixed) set_dimension_value_tag(radius(b), 1);
        EXPECT_EQ(choose_leading_arc(a, b), c.expected);
    }
}

// Neither centre tied: a full circle leads, else an arc with an end on the
// other's circle is followed.
TEST_F(CurvePairs, WithFreeCentresAFullCircleOrTheArcEndedOnLeads) {
    struct Case {
        const char* what;
        kvtest::Groups first, second;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"an arc and a full circle", arc("A", 100, 100, 10, 0, 90), circle("B", "0", 125, 100, 15), 1},
        {"B ends on A", arc("A", 100, 100, 10, 180, 360), arc("B", 120, 100, 10, 0, 180), 2},
        {"A ends on B", arc("A", 100, 100, 10, 270, 360), arc("B", 120, 100, 10, 150, 270), 1},
        {"neither ends on the other", arc("A", 100, 100, 10, 0, 90), arc("B", 120, 100, 10, 90, 170), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load_case(kvtest::entities_drawing({c.first, c.second}));
        const ObjectRef a = record(indices_[0]).object;
        const ObjectRef b = record(indices_[1]).object;
        EXPECT_EQ(choose_leading_arc(a, b), c.expected);
    }
}

TEST_F(CurvePairs, AValueIsFixedWhenDefinedOrTaggedAndDrawnWithAnEntity) {
    load(kvtest::entities_drawing({circle("A", "0", 100, 100, 10)}));
    const ObjectRef a = arc_at(at(100, 100), 10);
    const ObjectRef defined = value_item(4);
    define_half_value(defined, value_item(8));
    const ObjectRef tagged = value_item(4);
    set_dimension_value_tag(tagged, 3);
    const ObjectRef drawn = value_item(4);
    set_object_entity_index(drawn, 1);
    struct Case {
        const char* what;
        ObjectRef object;
        std::int32_t fixed, drawn;
    };
    const Case cases[] = {
        {"a free value item", value_item(4), 0, 0},
        {"a defined value item", defined, 1, 0},
        {"a tagged value item", tagged, 1, 0},
        {"a drawn value item", drawn, 0, 1},
        {"a cylinder's free radius", arc_cylinder(a), 0, 0},
        {"a plane's fixed offset", dimensioned_plane(at(50, 50), true, false), 1, 0},
        {"a plane's drawn offset", dimensioned_plane(at(60, 50), false, true), 0, 1},
        {"a plane without a value", plane_at(at(70, 50), X), 0, 0},
        {"a point", centre(a), 0, 0},
        {"nothing", ObjectRef{}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::int32_t fixed = -1, is_drawn = -1;
        value_fixed_and_drawn(c.object, &fixed, &is_drawn);
        EXPECT_EQ(fixed, c.fixed);
        EXPECT_EQ(is_drawn, c.drawn);
    }
}

// Curves of a recognised feature are left alone: the pair is skipped, its
// counter rises, nothing is made. The line's own plane carries its mark.
TEST_F(CurvePairs, CurvesOfAFeatureAreSkippedAndCounted) {
    load(kvtest::entities_drawing(
        {circle("A", "0", 100, 100, 10), circle("B", "0", 125, 100, 15), line("L", "0", 90, 140, 150, 140)}));
    const ObjectRef a = arc_at(at(100, 100), 10);
    const ObjectRef b = arc_at(at(125, 100), 15);
    const ObjectRef l = line_from(at(90, 140));
    EXPECT_EQ(curve_surface(l).serial, side_of(l).serial) << "the line's own plane, not the drawing's";
    EXPECT_EQ(curve_surface(a).serial, arc_cylinder(a).serial);
    EXPECT_EQ(curve_surface(centre(a)).serial, 0);
    set_feature_mark(arc_cylinder(b), 1, 1);
    set_feature_mark(side_of(l), 1, 2);
    reset_curve_pair_skips();
    const std::int32_t objects = objects_of(ModelType::CYLINDER) + objects_of(ModelType::DIMENSION);
    EXPECT_EQ(arc_arc_pair(a, b), 0);
    EXPECT_EQ(arc_line_pair(a, l), 0);
    EXPECT_EQ(curve_pair_skips(4), 1);
    EXPECT_EQ(curve_pair_skips(2), 1);
    EXPECT_EQ(curve_pair_skips(1) + curve_pair_skips(3), 0);
    EXPECT_EQ(objects_of(ModelType::CYLINDER) + objects_of(ModelType::DIMENSION), objects);
    EXPECT_TRUE(concentric_members(centre(b)).empty());
}

// A line ending on an arc (not at its end) and an arc ending on a line: the
// end that lies on the other curve goes onto the line's plane and the arc's
// cylinder; an end elsewhere, or a pair sharing no surface, gets nothing.
TEST_F(CurvePairs, EndsWhereALineAndAnArcMeetAreAttachedToBoth) {
    load(kvtest::entities_drawing({arc("A", 100, 100, 20, 315, 90), line("L", "0", 120, 100, 150, 100),
                                   arc("B", 200, 100, 20, 0, 90), line("M", "0", 210, 100, 250, 100)}));
    const ObjectRef a = arc_at(at(100, 100), 20);
    const ObjectRef l = line_from(at(120, 100));
    ObjectRef l_start, l_end;
    ASSERT_EQ(line_defining_members(l, &l_start, &l_end), 1);
    attach_meeting_ends(a, l);
    EXPECT_GT(find_member(l_start, arc_cylinder(a)), 0) << "the line's end on the arc";
    EXPECT_GT(find_member(l_start, side_of(l)), 0);
    EXPECT_EQ(find_member(l_end, arc_cylinder(a)), 0);

    const ObjectRef b = arc_at(at(200, 100), 20);
    const ObjectRef m = line_from(at(210, 100));
    ObjectRef b_start, b_end;
    ASSERT_EQ(arc_end_points(b, &b_start, &b_end), 1);
    attach_meeting_ends(b, m);
    EXPECT_GT(find_member(b_start, side_of(m)), 0) << "the arc's end on the line";
    EXPECT_GT(find_member(b_start, arc_cylinder(b)), 0);
    EXPECT_EQ(find_member(b_end, side_of(m)), 0);

    const std::int32_t before = member_count(b_end);
    attach_meeting_ends(b, centre(a));
    EXPECT_EQ(member_count(b_end), before) << "no shared surface";
}

}  // namespace
}  // namespace kv::test
