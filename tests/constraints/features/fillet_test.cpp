// Rounded corners: an arc that touches two lines at its ends follows them
// and its radius (square and oblique corners), an arc between a line and
// another arc keeps touching both from outside and from inside, and the arcs
// that are no fillet are left as they were. Then whole parts loaded by the
// module: a plate with a rounded corner keeps its shape when regenerated and
// follows a new radius; a slot end between parallel lines is no fillet.
#include "constraints/features/fillet.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "commands/command_layer_state.h"
#include "constraints/curves/curve_list.h"
#include "constraints/driver/dimension_constraints.h"
#include "drawing/ends/curve_end_points.h"
#include "model/object_registry.h"
#include "model/objects/line_objects.h"
#include "tests/support/commands/loaded_part.h"
#include "tests/support/drawing/completion_fixture.h"

namespace kv::test {
namespace {

using kvtest::line;

constexpr double kDegrees = 180.0 / std::numbers::pi;

Vec3 at(double x, double y) { return make_vec(x, y, 0); }
Vec3 unit_at(double degrees) { return make_vec(std::cos(degrees / kDegrees), std::sin(degrees / kDegrees), 0); }

// A corner at p between two lines leaving it along u1 and u2 (unit), rounded
// with radius r: the centre on the bisector, the ends where the arc touches
// each line.
struct Rounded {
    Vec3 centre;
    Vec3 end1;
    Vec3 end2;
};

Rounded round_corner(Vec3 p, Vec3 u1, Vec3 u2, double r) {
    const double half = std::acos(vec_dot(u1, u2)) / 2.0;
    const Vec3 bisector = vec_normalize(vec_add(u1, u2));
    return {vec_add(p, vec_scale(bisector, r / std::sin(half))), vec_add(p, vec_scale(u1, r / std::tan(half))),
            vec_add(p, vec_scale(u2, r / std::tan(half)))};
}

double degrees_of(Vec3 from, Vec3 to) { return std::atan2(to.y - from.y, to.x - from.x) * kDegrees; }

// The arc of radius r about c from a to b, whichever way is the shorter.
kvtest::Groups short_arc(Vec3 c, double r, Vec3 a, Vec3 b) {
    double s = degrees_of(c, a);
    double e = degrees_of(c, b);
    if (std::fmod(e - s + 720.0, 360.0) > 180.0) std::swap(s, e);
    return arc("F", c.x, c.y, r, s, e);
}

// The item that sizes the arc's cylinder (the arc's own radius item follows
// it).
ObjectRef radius_of(ObjectRef arc_item) { return cylinder_radius_value(arc_cylinder(arc_item)); }

// The end points of a line as the model holds them now.
std::pair<Vec3, Vec3> ends_of(ObjectRef l) {
    const LineValue v = stored_line(l);
    return {v.point, vec_add(v.point, v.direction)};
}

class Fillet : public CompletionTest {
protected:
    // Each case of a table on a model of its own.
    void load_case(const std::vector<kvtest::Groups>& entities) {
        uninstall_drawing_services();
        reset();
        lines_read_.clear();
        arcs_read_.clear();
        load(kvtest::entities_drawing(entities));
    }

    std::int32_t recognise() {
        CurveList curves;
        collect_curves(curves);
        const std::int32_t made = recognize_fillet(curves);
        evaluate_and_save();
        EXPECT_EQ(warning_count(), 0);
        return made;
    }

    // The arc's centre, radius and both ends where they should be.
    static void expect_arc(ObjectRef a, const Rounded& want, double r) {
        const ArcRecord now = stored_arc(a);
        EXPECT_LE(point_distance(now.centre, want.centre), 1e-6);
        EXPECT_NEAR(now.radius1, r, 1e-6);
        ObjectRef s, e;
        ASSERT_EQ(get_curve_end_points(a, &s, &e), 1);
        const Vec3 ps = point_of(s);
        const Vec3 pe = point_of(e);
        const double straight = point_distance(ps, want.end1) + point_distance(pe, want.end2);
        const double crossed = point_distance(ps, want.end2) + point_distance(pe, want.end1);
        EXPECT_LE(std::min(straight, crossed), 2e-6);
    }
};

// A corner at p rounded between two lines of length 40 leaving it along the
// two angles, the line ends at p + 40 u.
struct CornerCase {
    const char* what;
    Vec3 corner;
    double angle1;
    double angle2;
};

TEST_F(Fillet, ACornersArcFollowsItsRadiusAndStaysOnItsLines) {
    const CornerCase cases[] = {
        {"square corner", at(160, 130), 270, 180},
        {"sharp corner of 60 degrees", at(150, 120), 180, 240},
        {"open corner of 120 degrees", at(140, 110), 0, 120},
    };
    for (const CornerCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec3 u1 = unit_at(c.angle1);
        const Vec3 u2 = unit_at(c.angle2);
        const Vec3 far1 = vec_add(c.corner, vec_scale(u1, 40));
        const Vec3 far2 = vec_add(c.corner, vec_scale(u2, 40));
        const Rounded drawn = round_corner(c.corner, u1, u2, 5);
        load_case({line("A", "0", far1.x, far1.y, drawn.end1.x, drawn.end1.y),
                   short_arc(drawn.centre, 5, drawn.end1, drawn.end2),
                   line("B", "0", drawn.end2.x, drawn.end2.y, far2.x, far2.y)});
        const ObjectRef first = line_from(far1);
        const ObjectRef second = line_from(drawn.end2);
        const ObjectRef fillet = arc_at(drawn.centre, 5);
        ASSERT_EQ(recognise(), 1);
        std::int32_t mark = 0;
        EXPECT_EQ(get_feature_mark(arc_cylinder(fillet), &mark), 1);
        EXPECT_EQ(mark, 3);
        // Regenerated unchanged, nothing moves.
        EXPECT_EQ(change(radius_of(fillet), 5), 0);
        expect_arc(fillet, drawn, 5);
        // A radius of 8: the centre moves out along the bisector, the arc
        // still touches both lines, whose near ends follow its ends.
        EXPECT_EQ(change(radius_of(fillet), 8), 0);
        const Rounded grown = round_corner(c.corner, u1, u2, 8);
        expect_arc(fillet, grown, 8);
        EXPECT_LE(point_distance(ends_of(first).first, far1), 1e-6);
        EXPECT_LE(point_distance(ends_of(first).second, grown.end1), 1e-6);
        EXPECT_LE(point_distance(ends_of(second).first, grown.end2), 1e-6);
        EXPECT_LE(point_distance(ends_of(second).second, far2), 1e-6);
    }
}

// A line along y = 100 ending where a fillet of radius 5 starts; the fillet
// ends on an arc of radius k about (150, ky), touching it from outside or
// from inside.
struct LineArcCase {
    const char* what;
    double k;
    double ky;
    bool inside;
    double new_radius;
};

TEST_F(Fillet, AnArcBetweenALineAndAnArcKeepsTouchingBoth) {
    const LineArcCase cases[] = {
        {"fillet outside the boss", 15, 115, false, 7},
        {"fillet inside the bore", 30, 125, true, 3},
    };
    for (const LineArcCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec3 k = at(150, c.ky);
        const auto centre_for = [&](double r) {
            const double d = c.inside ? c.k - r : c.k + r;
            const double dy = c.ky - (100 + r);
            return at(150 - std::sqrt(d * d - dy * dy), 100 + r);
        };
        const Vec3 centre = centre_for(5);
        const Vec3 on_line = at(centre.x, 100);
        const Vec3 towards = vec_normalize(vec_sub(centre, k));
        const Vec3 on_arc = vec_add(k, vec_scale(towards, c.k));
        const double touch = degrees_of(k, on_arc);
        load_case({line("L", "0", 100, 100, on_line.x, on_line.y), short_arc(centre, 5, on_line, on_arc),
                   arc("K", k.x, k.y, c.k, touch - 60, touch)});
        const ObjectRef fillet = arc_at(centre, 5);
        const ObjectRef boss = arc_at(k, c.k);
        ASSERT_EQ(recognise(), 1);
        EXPECT_EQ(change(radius_of(fillet), 5), 0);
        EXPECT_LE(point_distance(stored_arc(fillet).centre, centre), 1e-6) << "regenerated where it was";
        EXPECT_EQ(change(radius_of(fillet), c.new_radius), 0);
        const ArcRecord now = stored_arc(fillet);
        EXPECT_LE(point_distance(now.centre, centre_for(c.new_radius)), 1e-6);
        const double apart = point_distance(now.centre, stored_arc(boss).centre);
        EXPECT_NEAR(apart, c.inside ? c.k - c.new_radius : c.k + c.new_radius, 1e-6) << "the arcs touch";
        EXPECT_NEAR(now.centre.y - 100, c.new_radius, 1e-6) << "the line is touched";
    }
}

struct RefusedCase {
    const char* what;
    std::vector<kvtest::Groups> entities;
    bool marked_before = false;
};

TEST_F(Fillet, ArcsThatAreNoFilletAreLeftAsTheyWere) {
    const RefusedCase cases[] = {
        {"a slot end between parallel lines",
         {line("A", "0", 160, 100, 130, 100), arc("F", 130, 105, 5, 90, 270), line("B", "0", 130, 110, 160, 110)}},
        {"a full circle touching two lines",
         {line("A", "0", 160, 100, 130, 100), kvtest::circle("F", "0", 130, 105, 5),
          line("B", "0", 125, 105, 125, 140)}},
        {"an arc that touches one line only",
         {line("A", "0", 100, 100, 130, 100), arc("F", 130, 105, 5, 270, 0), line("B", "0", 135, 105, 160, 105)}},
        {"arcs without lines", {arc("F", 130, 105, 5, 270, 0), arc("G", 140, 105, 5, 180, 270)}},
        {"an arc taken by another feature already",
         {line("A", "0", 160, 130, 160, 105), arc("F", 155, 105, 5, 270, 0), line("B", "0", 155, 100, 120, 100)},
         true},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        load_case(c.entities);
        CurveList curves;
        collect_curves(curves);
        ASSERT_LT(curves.first_arc, curves.first_line);
        const ObjectRef first = curves.at(curves.first_arc);
        const ObjectRef centre = arc_centre_point(first);
        if (c.marked_before) set_feature_mark(arc_cylinder(first), 1, 1);
        const std::int32_t objects = registry_used();
        const std::int32_t centre_construction = object_construction(centre);
        const std::int32_t centre_members = member_count(centre);
        EXPECT_EQ(recognize_fillet(curves), 0);
        EXPECT_EQ(registry_used(), objects) << "nothing made";
        EXPECT_EQ(object_construction(centre), centre_construction);
        EXPECT_EQ(member_count(centre), centre_members);
        std::int32_t mark = 0;
        get_feature_mark(arc_cylinder(first), &mark);
        EXPECT_EQ(mark, c.marked_before ? 1 : 0);
    }
}

}  // namespace
}  // namespace kv::test

namespace kv {
namespace {

using kvtest::dimension;
using kvtest::item_of;
using kvtest::records_of;
using kvtest::value_of;

// A plate of 60 by 30 whose top right corner is rounded with radius 5: the
// width along the bottom, the height up the right side, the radius on the
// arc.
std::vector<kvtest::Groups> rounded_plate() {
    return {kvtest::line("", "0", 0, 0, 60, 0),
            kvtest::line("", "0", 60, 0, 60, 25),
            kvtest::arc("", "0", 55, 25, 5, 0, 90),
            kvtest::line("", "0", 55, 30, 0, 30),
            kvtest::line("", "0", 0, 30, 0, 0),
            dimension(32, {{10, {0, -12}}, {11, {30, -12}}, {13, {0, 0}}, {14, {60, 0}}}, {{50, "0"}}),
            dimension(32, {{10, {72, 0}}, {11, {72, 15}}, {13, {60, 0}}, {14, {60, 30}}}, {{50, "90"}}),
            dimension(36, {{10, {55, 25}},
                           {11, {64.19238815542512, 34.19238815542512}},
                           {15, {58.53553390593274, 28.535533905932738}}})};
}

// A plate of 50 by 10 whose right end is a half circle.
std::vector<kvtest::Groups> slotted_plate() {
    return {kvtest::line("", "0", 0, 0, 50, 0), kvtest::arc("", "0", 50, 5, 5, 270, 90),
            kvtest::line("", "0", 50, 10, 0, 10), kvtest::line("", "0", 0, 10, 0, 0)};
}

std::int32_t fillets_found() { return constraint_step_results()[6]; }

// The arc's distance from the line through a and b, less its radius: 0 when
// it touches the line.
double gap_to_line(const ArcRecord& a, Vec3 p, Vec3 q) {
    const Vec3 d = vec_normalize(vec_sub(q, p));
    const Vec3 w = vec_sub(a.centre, p);
    return std::fabs(w.x * d.y - w.y * d.x) - a.radius1;
}

class FilletPart : public kvtest::LoadedPartTest {
protected:
    static ArcRecord the_arc() { return eval_circle(entity_record(records_of(EntityKind::ARC)[0])->object); }
    static LineValue line_at(std::size_t n) {
        return eval_line(entity_record(records_of(EntityKind::LINE)[n])->object);
    }
    static Vec3 end_of(const LineValue& l) { return vec_add(l.point, l.direction); }
};

// Loaded, the corner is a fillet; regenerated as it is, nothing moves; a
// radius of 8 moves the centre to (52, 22) and the ends of the right and top
// lines with it, while the width and height stay.
TEST_F(FilletPart, ARoundedCornerFollowsANewRadius) {
    run_drawing(kvtest::part_drawing(rounded_plate()), {}, [] {
        EXPECT_EQ(fillets_found(), 1);
        const ObjectRef radius = item_of(records_of(EntityKind::DIMENSION)[2]);
        ASSERT_NEAR(value_of(radius), 5.0, 1e-9);
        EXPECT_EQ(test::change_value(radius, 5.0), 0);
        EXPECT_LE(point_distance(the_arc().centre, make_vec(55, 25, 0)), 1e-9);
        EXPECT_LE(point_distance(end_of(line_at(1)), make_vec(60, 25, 0)), 1e-9);
        EXPECT_LE(point_distance(line_at(2).point, make_vec(55, 30, 0)), 1e-9);
        EXPECT_EQ(test::change_value(radius, 8.0), 0);
        const ArcRecord a = the_arc();
        EXPECT_LE(point_distance(a.centre, make_vec(52, 22, 0)), 1e-9);
        EXPECT_NEAR(a.radius1, 8.0, 1e-9);
        EXPECT_NEAR(gap_to_line(a, make_vec(60, 0, 0), make_vec(60, 30, 0)), 0.0, 1e-9);
        EXPECT_NEAR(gap_to_line(a, make_vec(0, 30, 0), make_vec(60, 30, 0)), 0.0, 1e-9);
        EXPECT_LE(point_distance(end_of(line_at(1)), make_vec(60, 22, 0)), 1e-9);
        EXPECT_LE(point_distance(line_at(2).point, make_vec(52, 30, 0)), 1e-9);
        EXPECT_LE(point_distance(line_at(0).point, make_vec(0, 0, 0)), 1e-9);
        EXPECT_LE(point_distance(end_of(line_at(0)), make_vec(60, 0, 0)), 1e-9);
        // Up to 30 the right side shrinks to nothing; past it the side would
        // turn over and the value is refused.
        EXPECT_EQ(test::change_value(radius, 30.0), 0);
        EXPECT_LE(vec_length(line_at(1).direction), 1e-9);
        EXPECT_EQ(test::change_value(radius, 40.0), WARN_LINE_TURNED_OVER);
    });
}

// A slot end between parallel lines, and a rounded corner whose centre a
// drawn dimension places (from the left side to the centre): no fillet.
TEST_F(FilletPart, ArcsThatAreNoFilletAreLeftToTheirDimensions) {
    std::vector<kvtest::Groups> centre_dimensioned = rounded_plate();
    centre_dimensioned.push_back(
        dimension(32, {{10, {0, 40}}, {11, {27.5, 40}}, {13, {0, 30}}, {14, {55, 25}}}, {{50, "0"}}));
    const std::pair<const char*, std::vector<kvtest::Groups>> cases[] = {
        {"a slot end", slotted_plate()},
        {"a corner whose centre is dimensioned", centre_dimensioned},
    };
    for (const auto& [what, entities] : cases) {
        SCOPED_TRACE(what);
        run_drawing(kvtest::part_drawing(entities), {}, [] { EXPECT_EQ(fillets_found(), 0); });
    }
}

}  // namespace
}  // namespace kv
