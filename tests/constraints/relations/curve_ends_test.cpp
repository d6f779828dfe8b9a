// Curve-end incidences: a chain of lines and an arc meeting end to end keeps
// its ends on the arc when its radius changes, a line ending on another
// line takes that line's plane (and, when not at right angles, the plane
// normal to it through the junction), a tangent end is left alone, and a
// chord's ends follow their circle.
#include "constraints/relations/curve_ends.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "constraints/constraint_count.h"
#include "constraints/curves/curve_list.h"
#include "constraints/relations/curve_boxes.h"
#include "drawing/point_surfaces/point_surfaces.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/runtime/break_gates.h"
#include "host/files/path_map.h"
#include "model/entity_table.h"
#include "model/objects/point_objects.h"
#include "model/objects/spline_objects.h"
#include "tests/support/constraints/walk_outcome.h"
#include "tests/support/drawing/completion_fixture.h"
#include "tests/support/temp_dir.h"

namespace kv::test {
namespace {

using kvtest::line;

// 10 cos 45: the ends of an arc of radius 10 at 45 and 135 degrees.
constexpr double kH = 7.0710678118654755;
const Vec3 kCentre = make_vec(150, 100, 0);

class CurveEnds : public CompletionTest {
protected:
    // The step as the driver runs it, then the reorder of the point surfaces
    // that the load runs later, and the model saved.
    static void constrain_and_reorder(bool run_step) {
        CurveList list;
        collect_curves(list);
        dimension_constraint_count() = 0;
        if (run_step) constrain_curve_ends(list);
        reorder_point_surfaces();
        evaluate_and_save();
    }
    static Vec3 end_of(const LineValue& l) { return vec_add(l.point, l.direction); }
    // The ends of every line and arc loaded (an arc's middle point too when
    // asked), and the entity numbers of those curves.
    struct LoadedEnds {
        std::vector<Vec3> ends;
        std::vector<std::int32_t> curves;
    };
    static LoadedEnds loaded_ends(bool arc_middles) {
        LoadedEnds out;
        for (std::int32_t i = 1; i <= entity_count(); ++i) {
            const EntityRecord* r = entity_record(i);
            if (r == nullptr) continue;
            if (object_type(r->object) == ModelType::LINE) {
                const LineValue l = stored_line(r->object);
                out.ends.insert(out.ends.end(), {l.point, end_of(l)});
            } else if (object_type(r->object) == ModelType::ARC) {
                const ArcRecord a = stored_arc(r->object);
                if (arc_middles)
                    out.ends.insert(out.ends.end(), {a.start, a.mid, a.end});
                else
                    out.ends.insert(out.ends.end(), {a.start, a.end});
            } else {
                continue;
            }
            out.curves.push_back(i);
        }
        return out;
    }
};

// An arc of radius 10 about (150,100) from 45 to 135 degrees, a line coming
// from the left to its end at 135 and one going up from its start at 45:
// neither is tangent to it.
TEST_F(CurveEnds, AChainKeepsItsEndsOnTheArcWhenTheRadiusChanges) {
    for (const bool run_step : {true, false}) {
        SCOPED_TRACE(run_step ? "with the curve ends" : "without them");
        TearDown();
        SetUp();
        load(kvtest::entities_drawing({line("L1", "0", 120, 100 + kH, 150 - kH, 100 + kH),
                                       arc("A", 150, 100, 10, 45, 135),
                                       line("L2", "0", 150 + kH, 100 + kH, 150 + kH, 130)}));
        const ObjectRef a = arc_at(kCentre, 10);
        const ObjectRef l1 = line_from(make_vec(120, 100 + kH, 0));
        const ObjectRef l2 = line_from(make_vec(150 + kH, 100 + kH, 0));
        constrain_and_reorder(run_step);
        // Each end of the arc on a line's segment, and each line end on the arc.
        EXPECT_EQ(dimension_constraint_count(), run_step ? 4 : 0);
        EXPECT_EQ(change(cylinder_radius_value(arc_cylinder(a)), 12.0), 0);
        const ArcRecord now = stored_arc(a);
        const double start = point_distance(now.start, kCentre);
        const double end = point_distance(now.end, kCentre);
        if (run_step) {
            EXPECT_NEAR(point_distance(now.centre, kCentre), 0.0, 1e-9) << "the centre stays";
            EXPECT_NEAR(now.radius1, 12.0, 1e-9);
            EXPECT_NEAR(start, 12.0, 1e-9);
            EXPECT_NEAR(end, 12.0, 1e-9);
        } else {
            // The arc is rebuilt through its unmoved ends: it is no longer
            // the circle of radius 12.
            EXPECT_GT(std::fabs(start - 12.0) + std::fabs(end - 12.0), 1.0);
        }
        // The lines still meet the arc at its ends.
        EXPECT_LE(point_distance(end_of(stored_line(l1)), now.end), 1e-9);
        EXPECT_LE(point_distance(stored_line(l2).point, now.start), 1e-9);
    }
}

// A line whose first end lies inside another line's segment, (100,100) to
// (200,100), takes that line's plane; the junction is held along it by the
// plane normal to it, unless the lines stand at right angles or share an
// end point.
TEST_F(CurveEnds, ALineEndingOnAnotherTakesItsPlaneAndTheNormalPlaneUnlessAtRightAngles) {
    struct Case {
        const char* what;
        double from_x, to_x;  // the branch runs from (from_x,100) to (to_x,150)
        bool on_segment;      // its foot lies inside the main line
        bool normal_plane;
    };
    const Case cases[] = {
        {"slanted", 150, 170, true, true},
        {"at right angles", 150, 150, true, false},
        {"slanted from the main line's end", 200, 220, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        load(kvtest::entities_drawing(
            {line("L1", "0", 100, 100, 200, 100), line("L2", "0", c.from_x, 100, c.to_x, 150)}));
        const ObjectRef main = line_from(make_vec(100, 100, 0));
        const ObjectRef branch = line_from(make_vec(c.from_x, 100, 0));
        ObjectRef foot, top;
        ASSERT_EQ(get_curve_end_points(branch, &foot, &top), 1);
        const std::int32_t before = member_count(foot);
        dimension_constraint_count() = 0;
        EXPECT_EQ(constrain_curve_end(branch), c.on_segment ? 1 : 0);
        EXPECT_EQ(dimension_constraint_count(), c.on_segment ? 1 : 0);
        EXPECT_GT(find_member(foot, side_of(main)), 0);
        // A new member: a plane normal to the main line through the junction.
        bool normal = false;
        for (std::int32_t i = before + 1; i <= member_count(foot); ++i) {
            const ObjectRef m = get_member(i, foot);
            if (object_type(m) != ModelType::PLANE) continue;
            const PlaneValue v = stored_plane(m);
            normal = normal || (std::fabs(std::fabs(v.direction.x) - 1.0) < 1e-9 &&
                                plane_distance(m, make_vec(c.from_x, 100, 0)) < 1e-9);
        }
        EXPECT_EQ(normal, c.normal_plane);
    }
}

// Among many curves that touch nothing, the walk over the list still finds
// every end lying on another curve: the chain about the arc, a branch ending
// inside a long line drawn last, and nothing for the others.
TEST_F(CurveEnds, EndsAreFoundAmongManyCurvesThatTouchNothing) {
    std::vector<kvtest::Groups> entities = {line("L1", "0", 120, 100 + kH, 150 - kH, 100 + kH),
                                            arc("A", 150, 100, 10, 45, 135),
                                            line("L2", "0", 150 + kH, 100 + kH, 150 + kH, 130)};
    for (int i = 0; i < 40; ++i) {
        const double x = -400.0 + 25.0 * (i % 8);
        const double y = -300.0 + 25.0 * (i / 8);
        entities.push_back(i % 2 == 0 ? line("F", "0", x, y, x + 10, y + 3) : arc("F", x, y, 4, 10, 80));
    }
    entities.push_back(line("B", "0", 650, 400, 670, 450));
    entities.push_back(line("M", "0", 500, 400, 900, 400));
    load(kvtest::entities_drawing(entities));
    const ObjectRef main = line_from(make_vec(500, 400, 0));
    const ObjectRef branch = line_from(make_vec(650, 400, 0));
    ObjectRef foot, top;
    ASSERT_EQ(get_curve_end_points(branch, &foot, &top), 1);
    CurveList list;
    collect_curves(list);
    dimension_constraint_count() = 0;
    constrain_curve_ends(list);
    EXPECT_EQ(dimension_constraint_count(), 5);
    EXPECT_GT(find_member(foot, side_of(main)), 0);
}

// Long lines through one point and quarter arcs about it (too long for the
// grid of boxes) among short lines, and three branches: one starting and
// one ending inside a long line, one starting on the largest arc.
std::vector<kvtest::Groups> star_with_branches() {
    std::vector<kvtest::Groups> entities;
    for (int i = 0; i < 30; ++i) {
        const double a = 3.14159265358979323846 * i / 30.0;
        entities.push_back(line("S", "0", 500 - 200 * std::cos(a), 500 - 200 * std::sin(a), 500 + 200 * std::cos(a),
                                500 + 200 * std::sin(a)));
    }
    for (int i = 0; i < 225; ++i) {
        const double x = 310.0 + 26.0 * (i % 15) + 3.0, y = 310.0 + 26.0 * (i / 15) + 7.0;
        entities.push_back(line("F", "0", x, y, x + 2, y + 1));
    }
    // Quarter arcs about the same point, and a line from the largest at 40
    // degrees.
    for (int i = 0; i < 16; ++i) entities.push_back(arc("Q", 500, 500, 20 + 12 * i, 0, 90));
    const double r = 20 + 12 * 15, d = 40 * 3.14159265358979323846 / 180;
    entities.push_back(line("G", "0", 500 + r * std::cos(d), 500 + r * std::sin(d), 700, 640));
    // Along the line at 45 degrees (the eighth), 100 from the centre.
    const double h = 100.0 / std::sqrt(2.0);
    entities.push_back(line("B", "0", 500 + h, 500 + h, 560 + h, 510 + h));
    // Along the line at 60 degrees, 150 beyond the centre on the other side.
    const double x = 500 - 75.0, y = 500 - 75.0 * std::sqrt(3.0);
    entities.push_back(line("E", "0", x - 40, y - 20, x, y));
    return entities;
}

// Whether p lies on a loaded line or arc: as the model's tests take it, or
// within the margin when one is given.
bool lies_on_curve(Vec3 p, ObjectRef c, std::optional<double> margin) {
    if (object_type(c) == ModelType::LINE) {
        const LineValue l = stored_line(c);
        return (margin ? point_on_segment_tol(p, l.point, l.direction, *margin)
                       : point_on_segment(p, l.point, l.direction)) == 1;
    }
    const ArcRecord arc = stored_arc(c);
    return (margin ? point_on_arc_tol(p, arc, *margin) : point_on_arc(p, arc)) == 1;
}

// Long curves come for an end they pass and for a point the build was not
// told of, and not for the ends far from them.
TEST_F(CurveEnds, LongCurvesComeForTheEndsTheyPass) {
    load(kvtest::entities_drawing(star_with_branches()));
    const auto [ends, curves] = loaded_ends(false);
    CurveBoxes boxes;
    boxes.build(0.1, ends);

    std::size_t most = 0;
    for (const Vec3& p : ends) {
        const std::array<Vec3, 1> at{p};
        const std::vector<std::int32_t> near = boxes.near(at, entity_count());
        most = std::max(most, near.size());
        for (const std::int32_t i : curves) {
            if (lies_on_curve(p, entity_record(i)->object, std::nullopt)) {
                EXPECT_TRUE(std::binary_search(near.begin(), near.end(), i))
                    << "curve " << i << " at " << p.x << "," << p.y;
            }
        }
    }
    EXPECT_LT(most, 15U) << "an end meets few of the long curves";
    // A point the build was not told of: every long curve (the twenty lines
    // steeper than one in four and the larger arcs).
    const std::array<Vec3, 1> between{make_vec(500 + 150, 500 + 150, 0)};
    EXPECT_GE(boxes.near(between, entity_count()).size(), 30U);
}

// The long lines find the same known points through the tree of points as
// by stepping through the point grid: lines through one point at many
// angles, long lines at random slants crossing them, and known points on
// the lines, beside them just inside and just outside the margin, and off
// their ends.
TEST_F(CurveEnds, LongLinesFindTheSameEndsByTreeAsByStepping) {
    std::vector<kvtest::Groups> entities = star_with_branches();
    std::uint64_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    std::vector<std::array<double, 4>> lines;
    for (int i = 0; i < 300; ++i) {
        const double a = 3.14159265358979323846 * i / 300.0;
        lines.push_back(
            {500 - 150 * std::cos(a), 500 - 150 * std::sin(a), 500 + 150 * std::cos(a), 500 + 150 * std::sin(a)});
    }
    for (int i = 0; i < 60; ++i)
        lines.push_back({200 + 600 * next(), 200 + 600 * next(), 200 + 600 * next(), 200 + 600 * next()});
    for (const auto& l : lines) entities.push_back(line("R", "0", l[0], l[1], l[2], l[3]));
    load(kvtest::entities_drawing(entities));

    const double margin = 0.1;
    std::vector<Vec3> known;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord* r = entity_record(i);
        if (r == nullptr || object_type(r->object) != ModelType::LINE) continue;
        const LineValue l = stored_line(r->object);
        known.push_back(l.point);
        known.push_back(end_of(l));
    }
    // Beside each line: across it at a fraction of the margin, along it past
    // its ends.
    const double offsets[] = {0.0, 0.5, 0.999999, 1.000001, 1.00001, 1.000015, 1.00002, 1.5, -0.999999, -1.00002};
    for (const auto& l : lines) {
        const double dx = l[2] - l[0], dy = l[3] - l[1], length = std::hypot(dx, dy);
        const double nx = -dy / length, ny = dx / length;
        for (const double t : {next(), next(), -0.5 * margin / length, 1.0 + 0.5 * margin / length}) {
            for (const double off : offsets) {
                known.push_back(make_vec(l[0] + dx * t + nx * off * margin, l[1] + dy * t + ny * off * margin, 0));
            }
        }
    }
    CurveBoxes by_tree, by_steps;
    by_tree.build(margin, known, LongLineMatch::by_tree);
    by_steps.build(margin, known, LongLineMatch::by_steps);
    std::size_t long_answers = 0;
    for (const Vec3& p : known) {
        const std::array<Vec3, 1> at{p};
        const std::vector<std::int32_t> tree = by_tree.near(at, entity_count());
        EXPECT_EQ(tree, by_steps.near(at, entity_count())) << p.x << "," << p.y;
        long_answers += tree.size();
    }
    EXPECT_GT(long_answers, known.size()) << "most points lie on a curve";
    // Two points at once, and one the build was not told of.
    const std::array<Vec3, 2> pair{known[3], known[known.size() / 2]};
    EXPECT_EQ(by_tree.near(pair, entity_count()), by_steps.near(pair, entity_count()));
    const std::array<Vec3, 1> unknown{make_vec(512.25, 498.5, 0)};
    EXPECT_EQ(by_tree.near(unknown, entity_count()), by_steps.near(unknown, entity_count()));
}

// Many long arcs about one centre, and a few about centres of their own,
// find the same known points by their distance from the centre as by
// stepping round the point grid: points on the arcs at random angles, across
// them just inside and just outside the margin, at their ends and at the
// centre. Some of the centres differ from the others by rounding, and a few
// lie a little off (within the margin), so that rings share a list made
// about another centre.
TEST_F(CurveEnds, LongArcsFindTheSameEndsByDistanceAsByStepping) {
    struct ArcAt {
        double x, y, r, from, to;
    };
    std::vector<ArcAt> arcs;
    const double jitter[][2] = {{0, 0}, {2e-13, -2e-13}, {-6e-14, 1.5e-13}, {0.03, 0.02}, {-0.04, 0}};
    for (int k = 0; k < 120; ++k) {
        const double* d = jitter[k % 5 == 3 || k % 7 == 5 ? (k % 5 == 3 ? 3 : 4) : k % 3];
        arcs.push_back({500 + d[0], 500 + d[1], 20 + 2.5 * k, 7.0 * k, 7.0 * k + 200});
    }
    for (int k = 0; k < 6; ++k) arcs.push_back({300 + 40.0 * k, 450, 60.0 + k, 0, 300});
    std::vector<kvtest::Groups> entities;
    for (const ArcAt& a : arcs) entities.push_back(arc("C", a.x, a.y, a.r, a.from, a.to));
    load(kvtest::entities_drawing(entities));

    std::uint64_t seed = 777;
    const auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    const double margin = 0.1;
    const double degree = 3.14159265358979323846 / 180.0;
    std::vector<Vec3> known{make_vec(500, 500, 0)};
    const double offsets[] = {0.0, 0.5, 0.999999, 1.000001, 1.5, -0.999999, -1.000001};
    for (const ArcAt& a : arcs) {
        for (const double t : {a.from * degree, a.to * degree, 2 * 3.14159265358979323846 * next(),
                               2 * 3.14159265358979323846 * next()}) {
            for (const double off : offsets) {
                const double r = a.r + off * margin;
                known.push_back(make_vec(a.x + r * std::cos(t), a.y + r * std::sin(t), 0));
            }
        }
    }
    CurveBoxes by_tree, by_steps;
    by_tree.build(margin, known, LongLineMatch::by_tree);
    by_steps.build(margin, known, LongLineMatch::by_steps);
    std::size_t answers = 0;
    for (const Vec3& p : known) {
        const std::array<Vec3, 1> at{p};
        const std::vector<std::int32_t> tree = by_tree.near(at, entity_count());
        EXPECT_EQ(tree, by_steps.near(at, entity_count())) << p.x << "," << p.y;
        answers += tree.size();
    }
    // Four of the seven offsets lie within the margin of their arc.
    EXPECT_GT(2 * answers, known.size()) << "most points lie on an arc";
}

// Small arcs about one centre, whose boxes all overlap, among short lines
// spread wide (so that the arcs fit the grid of boxes), and a circle about
// the same centre: lines from an arc's end to the next arc, from one arc's
// middle across two others, a chord of the circle, and ends lying just off
// an arc, within the margin of the boxes but outside the tolerance.
std::vector<kvtest::Groups> concentric_with_branches() {
    std::vector<kvtest::Groups> entities;
    for (int i = 0; i < 400; ++i) {
        const double x = 2.5 * (i % 20) * 20.0, y = 50.0 * (i / 20);
        entities.push_back(line("F", "0", x, y, x + 3, y + 2));
    }
    const double cx = 520, cy = 515;
    for (int i = 0; i < 60; ++i) entities.push_back(arc("Q", cx, cy, 2 + 0.5 * i, 0, 90));
    entities.push_back(kvtest::circle("C", "0", cx, cy, 10.25));
    const double d = 3.14159265358979323846 / 180;
    // From the end at 0 degrees of the arc of radius 12 out to the next.
    entities.push_back(line("B1", "0", cx + 12, cy, cx + 12.5, cy));
    // From the middle of the arc of radius 20 across two others.
    entities.push_back(line("B2", "0", cx + 20 * std::cos(45 * d), cy + 20 * std::sin(45 * d),
                            cx + 21 * std::cos(45 * d), cy + 21 * std::sin(45 * d)));
    // A chord of the circle, from 200 to 250 degrees.
    const double r = 10.25;
    entities.push_back(line("B3", "0", cx + r * std::cos(200 * d), cy + r * std::sin(200 * d),
                            cx + r * std::cos(250 * d), cy + r * std::sin(250 * d)));
    // Ends a hundredth off the arcs of radius 8 and 25.
    entities.push_back(line("B4", "0", cx + 8.01 * std::cos(30 * d), cy + 8.01 * std::sin(30 * d), cx - 5, cy - 20));
    entities.push_back(line("B5", "0", cx + 24.99 * std::cos(60 * d), cy + 24.99 * std::sin(60 * d), cx + 40, cy - 3));
    return entities;
}

// Among small arcs about one centre, whose boxes all hold the ends near the
// centre, an end is answered by the curves it lies on and by few others.
TEST_F(CurveEnds, ArcsAboutOneCentreComeOnlyForTheEndsNearThem) {
    load(kvtest::entities_drawing(concentric_with_branches()));
    const auto [ends, curves] = loaded_ends(true);
    const double margin = 0.1;
    CurveBoxes boxes;
    boxes.build(margin, ends);
    std::size_t most = 0, on_arcs = 0;
    for (const Vec3& p : ends) {
        const std::array<Vec3, 1> at{p};
        const std::vector<std::int32_t> near = boxes.near(at, entity_count());
        most = std::max(most, near.size());
        for (const std::int32_t i : curves) {
            const ObjectRef c = entity_record(i)->object;
            const bool on = lies_on_curve(p, c, margin);
            if (on && object_type(c) != ModelType::LINE) ++on_arcs;
            if (on) {
                EXPECT_TRUE(std::binary_search(near.begin(), near.end(), i))
                    << "curve " << i << " at " << p.x << "," << p.y;
            }
        }
    }
    EXPECT_GT(on_arcs, 3 * 61U) << "each arc's three points, and the branches' ends";
    EXPECT_LT(most, 8U) << "an end lies within the margin of few arcs";
}

// Over the list, the walk by place makes what the walk over every entity
// makes, passing its loop gates as often: among long curves through one
// point, and among small arcs about one centre.
TEST_F(CurveEnds, TheWalkByPlaceMakesWhatTheFullWalkMakes) {
    struct Drawing {
        const char* name;
        std::vector<kvtest::Groups> (*entities)();
        std::int32_t fewest;  // constraints the branches make at least
    };
    const Drawing drawings[] = {{"long curves", star_with_branches, 3},
                                {"arcs about one centre", concentric_with_branches, 4}};
    struct Outcome {
        std::int32_t constraints = 0, gates = 0;
        std::vector<std::vector<std::int32_t>> end_members;
    };
    const auto run = [&](const Drawing& drawing, bool by_place) {
        TearDown();
        SetUp();
        load(kvtest::entities_drawing(drawing.entities()));
        CurveList list;
        collect_curves(list);
        reset_user_break();
        dimension_constraint_count() = 0;
        if (by_place) {
            constrain_curve_ends(list);
        } else {
            for (std::int32_t i = 1; i <= list.count(); ++i) {
                const ModelType type = object_type(list.at(i));
                if (type == ModelType::LINE || type == ModelType::ARC) constrain_curve_end(list.at(i));
                if (check_loop_break(3664) != 0) break;
            }
        }
        Outcome o;
        o.constraints = dimension_constraint_count();
        o.gates = loop_gate_count();
        for (std::int32_t i = 1; i <= list.count(); ++i) {
            ObjectRef e[2];
            get_curve_end_points(list.at(i), &e[0], &e[1]);
            for (const ObjectRef p : e) {
                std::vector<std::int32_t> members;
                for (std::int32_t m = 1; m <= member_count(p); ++m) members.push_back(get_member(m, p).serial);
                o.end_members.push_back(members);
            }
        }
        return o;
    };
    for (const Drawing& drawing : drawings) {
        SCOPED_TRACE(drawing.name);
        const Outcome full = run(drawing, false);
        const Outcome near = run(drawing, true);
        EXPECT_GE(full.constraints, drawing.fewest) << "each branch on its curve";
        EXPECT_EQ(near.constraints, full.constraints);
        EXPECT_EQ(near.gates, full.gates);
        EXPECT_EQ(near.end_members, full.end_members);
    }
}

// A line tangent to an arc at the arc's end is the tangent steps' to tie.
TEST_F(CurveEnds, ALineTangentAtAnArcsEndIsLeftAlone) {
    load(kvtest::entities_drawing({line("L", "0", 120, 110, 150, 110), arc("A", 150, 100, 10, 90, 180)}));
    const ObjectRef l = line_from(make_vec(120, 110, 0));
    ObjectRef e1, e2;
    get_curve_end_points(l, &e1, &e2);
    const std::int32_t before = member_count(e2);
    dimension_constraint_count() = 0;
    EXPECT_EQ(constrain_curve_end(l), 0);
    EXPECT_EQ(dimension_constraint_count(), 0);
    EXPECT_EQ(member_count(e2), before);
}

// A chord of a circle of radius 10: both ends rebuilt on the circle's
// cylinder and the line's plane, which keeps its distance from the tangent
// to the circle; a new radius moves the chord with the circle.
TEST_F(CurveEnds, AChordsEndsFollowTheirCircle) {
    load(kvtest::entities_drawing(
        {kvtest::circle("C", "0", 150, 100, 10), line("L", "0", 150 - kH, 100 + kH, 150 + kH, 100 + kH)}));
    const ObjectRef circle = arc_at(kCentre, 10);
    const ObjectRef chord = line_from(make_vec(150 - kH, 100 + kH, 0));
    const ObjectRef cylinder = arc_cylinder(circle);
    dimension_constraint_count() = 0;
    EXPECT_EQ(constrain_curve_end(chord), 1);
    // Each end on the circle, and the tangent plane the line's plane follows.
    EXPECT_EQ(dimension_constraint_count(), 3);
    ObjectRef e1, e2;
    get_curve_end_points(chord, &e1, &e2);
    for (const ObjectRef e : {e1, e2}) {
        ASSERT_EQ(member_count(e), 3);
        EXPECT_EQ(get_member(1, e).serial, loaded_xy_plane().serial);
        EXPECT_EQ(get_member(2, e).serial, cylinder.serial);
        EXPECT_EQ(get_member(3, e).serial, side_of(chord).serial);
    }
    EXPECT_EQ(object_construction(side_of(chord)), PLANE_OFFSET) << "tied to the circle's tangent";
    evaluate_and_save();
    EXPECT_EQ(change(cylinder_radius_value(cylinder), 12.0), 0);
    const LineValue now = stored_line(chord);
    EXPECT_NEAR(point_distance(now.point, kCentre), 12.0, 1e-9);
    EXPECT_NEAR(point_distance(end_of(now), kCentre), 12.0, 1e-9);
    // The chord keeps its distance (10 - kH) below the top of the circle.
    // (Within the precision of the drawing's coordinates.)
    EXPECT_NEAR(now.point.y, 100 + 12 - (10 - kH), 1e-6);
    EXPECT_NEAR(end_of(now).y, now.point.y, 1e-9);
}

// What a spline's end is put on: the first other line or arc it lay on in
// the saved geometry, unless it already belongs to one.
TEST_F(CurveEnds, AnEndIsPutOnTheFirstOtherCurveItLayOn) {
    load(kvtest::entities_drawing({line("L1", "0", 100, 100, 200, 100), arc("A", 150, 150, 10, 0, 180)}));
    const ObjectRef l1 = line_from(make_vec(100, 100, 0));
    const ObjectRef a = arc_at(make_vec(150, 150, 0), 10);
    ObjectRef l1_start, l1_end;
    get_curve_end_points(l1, &l1_start, &l1_end);
    struct Case {
        const char* what;
        Vec3 at;              // a new point there; none for the line's own end
        bool excluding_line;  // the line is the excluded curve (else the arc)
        std::int32_t result;
        std::int32_t construction;
    };
    const Case cases[] = {
        {"on the line", make_vec(130, 100, 0), false, 1, POINT_ON_LINE},
        {"on the arc", make_vec(150, 160, 0), true, 1, POINT_ON_ARC},
        {"on the line, which is excluded", make_vec(130, 100, 0), true, 0, CONSTRUCTION_UNDEFINED},
        {"on nothing", make_vec(170, 120, 0), false, 0, CONSTRUCTION_UNDEFINED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ObjectRef p = create_point(1, c.at);
        EXPECT_EQ(put_point_on_other_curve(c.excluding_line ? l1 : a, p), c.result);
        EXPECT_EQ(object_construction(p), c.construction);
    }
    // The line's own end already belongs to it: nothing changes.
    const std::int32_t construction = object_construction(l1_start);
    const std::int32_t members = member_count(l1_start);
    EXPECT_EQ(put_point_on_other_curve(a, l1_start), 1);
    EXPECT_EQ(object_construction(l1_start), construction);
    EXPECT_EQ(member_count(l1_start), members);
}

// Splines among lines and an arc: ends inside a line, at a line's own end,
// on the arc, on nothing, both ends at one point, and lines far off that
// the walks pass; the ends put with the curves asked once per end against
// the walk over every curve record per curve record, user breaks included.
class SplineEnds : public CurveEnds {
protected:
    // A fresh load and the splines made; the step puts their ends and
    // answers the answers as bits, the first spline's lowest.
    std::function<std::int32_t()> splines_step(SplineEndSearch search) {
        TearDown();
        SetUp();
        // A break prints its message, read from the host's files.
        host::set_root(root_.path());
        std::vector<kvtest::Groups> entities{line("L1", "0", 100, 100, 200, 100), arc("A", 150, 150, 10, 0, 180),
                                             line("L2", "0", 300, 100, 300, 200)};
        for (int k = 0; k < 12; ++k) entities.push_back(line("F", "0", 500 + 10 * k, 500, 505 + 10 * k, 520));
        load(kvtest::entities_drawing(entities));
        ObjectRef l1_start, l1_end;
        get_curve_end_points(line_from(make_vec(100, 100, 0)), &l1_start, &l1_end);
        const auto at = [](double x, double y) { return create_point(1, make_vec(x, y, 0)); };
        const ObjectRef lone = at(400, 400);
        const std::vector<std::pair<ObjectRef, ObjectRef>> ends{
            {at(130, 100), at(170, 120)},  // inside L1, nothing
            {l1_start, at(150, 160)},      // L1's own end, on the arc
            {lone, lone},                  // one point on nothing
            {at(300, 150), at(140, 100)},  // on L2, inside L1
            {at(410, 410), at(420, 400)},  // nothing at all
        };
        std::vector<ObjectRef> splines;
        for (const auto& [a, b] : ends) {
            CurveRecord curve;
            curve_clear(&curve);
            const Vec3 pa = stored_point(a), pb = stored_point(b);
            curve_append_point(pa, &curve);
            curve_append_point(vec_add(vec_scale(vec_add(pa, pb), 0.5), make_vec(3, 7, 0)), &curve);
            curve_append_point(pb, &curve);
            const ObjectRef spline = create_spline(1, curve);
            curve_free(&curve);
            define_spline(spline, a, b);
            splines.push_back(spline);
        }
        return [splines, ends, search] {
            std::int32_t answers = 0;
            for (std::size_t k = 0; k < splines.size(); ++k)
                answers |= attach_spline_ends_by(splines[k], ends[k].first, ends[k].second, search) << k;
            return answers;
        };
    }

    kvtest::TempDir root_;
};

TEST_F(SplineEnds, TheEndsAreSettledAsTheWalkOverEveryCurveSettlesThem) {
    const kvtest::WalkOutcome every = kvtest::run_counted(splines_step(SplineEndSearch::every_record));
    kvtest::expect_same_outcome(kvtest::run_counted(splines_step(SplineEndSearch::once_per_end)), every);
    EXPECT_EQ(every.result, 0b01011);
}

TEST_F(SplineEnds, AUserBreakStopsBothWalksAtTheSameGate) {
    for (std::int32_t poll = 1; poll <= 12; ++poll) {
        SCOPED_TRACE(poll);
        const kvtest::WalkOutcome every = kvtest::run_breaking_at(poll, splines_step(SplineEndSearch::every_record));
        kvtest::expect_same_outcome(kvtest::run_breaking_at(poll, splines_step(SplineEndSearch::once_per_end)), every);
    }
}

}  // namespace
}  // namespace kv::test
