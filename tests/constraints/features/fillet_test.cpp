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

#include "commands/flags/command_layer_state.h"
#include "constraints/contact/curve_contact.h"
#include "constraints/curves/curve_list.h"
#include "constraints/driver/dimension_constraints.h"
#include "drawing/ends/curve_end_points.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/options_timing.h"
#include "host/files/path_map.h"
#include "model/extents.h"
#include "model/object_registry.h"
#include "model/objects/line_objects.h"
#include "tests/support/commands/loaded_part.h"
#include "tests/support/drawing/completion_fixture.h"
#include "tests/support/temp_dir.h"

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

// What the recogniser did to a grid of look-alike cells.
struct GridOutcome {
    std::int32_t made = 0, objects = 0, gates = 0, last_site = 0;
    std::int64_t refused = 0, passed = 0;
    std::vector<std::vector<std::int32_t>> centre_members;
    std::vector<std::int32_t> marks;

    bool operator==(const GridOutcome&) const = default;
};

class FilletGrid : public Fillet {
protected:
    void TearDown() override {
        set_break_query({});
        reset_break_gates();
        reset_user_break();
        set_breaks_allowed(0);
        set_option(kTouchExtentsOption, option_);
        Fillet::TearDown();
    }

    // Cells of a grid: a tile whose quarter arc touches the line at its
    // start and not the one at its end (some with a small circle touching
    // the arc), or a square corner rounded between two lines. Then the
    // prefilter's boxes as the load gives them.
    void load_grid() {
        std::vector<kvtest::Groups> entities;
        std::vector<std::string> names;
        for (int i = 0; i < 200; ++i) names.push_back("G" + std::to_string(i));
        std::size_t name = 0;
        const auto next = [&] { return names[name++].c_str(); };
        for (int i = 0; i < 36; ++i) {
            const double x = 30.0 * (i % 6), y = 30.0 * (i / 6);
            if (i % 5 == 4) {
                const Rounded r = round_corner(at(x + 20, y), unit_at(180), unit_at(90), 4);
                entities.push_back(line(next(), "0", x, y, r.end1.x, r.end1.y));
                entities.push_back(arc(next(), r.centre.x, r.centre.y, 4, 270, 0));
                entities.push_back(line(next(), "0", r.end2.x, r.end2.y, x + 20, y + 20));
                continue;
            }
            entities.push_back(line(next(), "0", x, y, x + 10, y));
            entities.push_back(line(next(), "0", x + 10, y, x + 10, y + 5));
            entities.push_back(arc(next(), x + 5, y + 5, 5, 0, 90));
            entities.push_back(line(next(), "0", x + 5, y + 10, x, y));
            if (i % 3 == 0) {
                const double d = 7.0 / std::numbers::sqrt2;
                entities.push_back(kvtest::circle(next(), "0", x + 5 + d, y + 5 + d, 2));
            }
        }
        load_case(entities);
        set_option(kTouchExtentsOption, 1);
        set_extent_frames(Axis{at(0, 0), make_vec(1, 0, 0)}, Axis{at(0, 0), make_vec(0, 1, 0)},
                          Axis{at(0, 0), make_vec(0, 0, 1)});
        for (const std::int32_t i : indices_) {
            ObjectRef object = record(i).object;
            if (object_type(object) == ModelType::ARC) widen_extents_by_arc(object, stored_arc(object));
            if (object_type(object) == ModelType::LINE) {
                LineValue l{};
                get_line(&object, &l);
                widen_extents_by_segment(object, l.point, l.direction);
            }
        }
    }

    // The recogniser over the grid, stopped by a user break at the given
    // poll of the host (0: none).
    GridOutcome run(FilletWalk walk, int break_at_poll) {
        load_grid();
        CurveList curves;
        collect_curves(curves);
        reset_break_gates();
        reset_user_break();
        // Breaks allowed, so that the gates count; the host answers a break
        // at the chosen poll only.
        int polls = 0;
        set_breaks_allowed(1);
        set_break_query({[&] { return ++polls == break_at_poll ? 1 : 0; }, [] { return 0; }});
        const ExtentCounters before = extent_counters();
        const std::int32_t objects = registry_used();
        GridOutcome o;
        o.made = recognize_fillet(curves, walk);
        o.gates = loop_gate_count();
        o.last_site = last_loop_site();
        set_break_query({});
        set_breaks_allowed(0);
        o.objects = registry_used() - objects;
        o.refused = extent_counters().plane_rejected - before.plane_rejected;
        o.passed = extent_counters().plane_passed - before.plane_passed;
        for (std::int32_t k = curves.first_arc; k < curves.first_line; ++k) {
            const ObjectRef a = curves.at(k);
            const ObjectRef c = arc_centre_point(a);
            std::vector<std::int32_t> members;
            for (std::int32_t m = 1; m <= member_count(c); ++m) members.push_back(get_member(m, c).serial);
            o.centre_members.push_back(members);
            std::int32_t mark = 0;
            get_feature_mark(arc_cylinder(a), &mark);
            o.marks.push_back(mark);
        }
        return o;
    }

    int option_ = option_enabled(kTouchExtentsOption);
};

// The search of the whole model for a touching line or arc, through the
// objects' boxes, against the walk over every one: the same fillets, the
// same objects made, the same prefilter answers and loop gates.
TEST_F(FilletGrid, TheIndexedSearchFindsWhatTheFullWalkFinds) {
    const GridOutcome full = run(FilletWalk::Full, 0);
    ASSERT_GT(full.made, 6) << "the corners and the tiles with a touching circle";
    ASSERT_GT(full.refused, 0) << "the prefilter must turn curves down for the index to skip them";
    const GridOutcome indexed = run(FilletWalk::Indexed, 0);
    EXPECT_EQ(indexed.made, full.made);
    EXPECT_EQ(indexed.objects, full.objects);
    EXPECT_EQ(indexed.gates, full.gates);
    EXPECT_EQ(indexed.refused, full.refused);
    EXPECT_EQ(indexed.passed, full.passed);
    EXPECT_EQ(indexed.centre_members, full.centre_members);
    EXPECT_EQ(indexed.marks, full.marks);
}

// A break at the first poll, in the middle and near the end: both stop at
// the same gate with the same work done.
TEST_F(FilletGrid, ABreakStopsBothSearchesAtTheSameGate) {
    const GridOutcome whole = run(FilletWalk::Full, 0);
    // A break shows its progress line through the host's files.
    kvtest::TempDir root("fillet_break_root");
    host::set_root(root.path());
    const int polls = whole.gates / kPollInterval;
    ASSERT_GT(polls, 4);
    for (const int at_poll : {1, polls / 2, polls - 1}) {
        const GridOutcome full = run(FilletWalk::Full, at_poll);
        const GridOutcome indexed = run(FilletWalk::Indexed, at_poll);
        EXPECT_LT(full.gates, whole.gates) << "poll " << at_poll;
        EXPECT_TRUE(indexed == full) << "poll " << at_poll << ": made " << indexed.made << " / " << full.made
                                     << ", gates " << indexed.gates << " / " << full.gates << ", refused "
                                     << indexed.refused << " / " << full.refused;
    }
}

}  // namespace
}  // namespace kv::test
