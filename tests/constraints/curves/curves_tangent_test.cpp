// The curves-tangent walk: which pairs of the curve list reach which
// builder (seen through the feature-mark skip counters), a ring of circles
// each touching the next related once per touching pair, with the walk
// ending and a second walk making nothing, and the line-arc builder's
// refusals and its touching plane.
#include "constraints/curves/curves_tangent.h"

#include <cmath>
#include <string>
#include <vector>

#include "constraints/constraint_count.h"
#include "constraints/contact/curve_contact.h"
#include "constraints/curves/curve_pairs.h"
#include "constraints/curves/extent_pairs.h"
#include "dimensions/records/equal_links.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/options_timing.h"
#include "model/extents.h"
#include "model/object_registry.h"
#include "tests/support/constraints/walk_outcome.h"
#include "tests/support/drawing/completion_fixture.h"

namespace kv::test {
namespace {

using kvtest::circle;
using kvtest::line;

Vec3 at(double x, double y) { return make_vec(x, y, 0); }

// The objects of a type in the model.
std::int32_t objects_of(ModelType type) {
    std::int32_t n = 0, cursor = 0;
    ObjectRef x;
    while (next_object_of_type(type, &cursor, &x) == 1) ++n;
    return n;
}

struct PairWalkOutcome;
PairWalkOutcome walk_curve_pairs(const CurveList& list, bool every_pair, std::initializer_list<std::int32_t> marked);

class CurvesTangent : public CompletionTest {
protected:
    void TearDown() override {
        reset_curve_pair_skips();
        CompletionTest::TearDown();
    }
    // The drawing of the entities loaded afresh and its curves' pairs walked
    // as walk_curve_pairs walks them.
    PairWalkOutcome walk_drawing_pairs(const std::vector<kvtest::Groups>& entities, bool every_pair,
                                       std::initializer_list<std::int32_t> marked);

    // Every curve of the list carries the feature mark (an arc on its
    // cylinder, a line on its own plane).
    static void mark_all(const CurveList& list) {
        for (std::int32_t i = 1; i <= list.count(); ++i) set_feature_mark(curve_surface(list.at(i)), 1, 1);
    }
};

// Three arcs then two lines, all marked: each arc meets every later curve
// once (arc-arc pairs skipped before the touch test, arc-line pairs by
// their own counter), the lines meet nothing after them. A list that puts
// a line before arcs hands those pairs to the line-arc builder.
TEST_F(CurvesTangent, EachPairReachesItsBuilderOnce) {
    load(kvtest::entities_drawing({circle("A1", "0", 100, 100, 10), circle("A2", "0", 200, 100, 10),
                                   circle("A3", "0", 300, 100, 10), line("L1", "0", 90, 200, 150, 200),
                                   line("L2", "0", 90, 300, 150, 300)}));
    CurveList list;
    collect_curves(list);
    ASSERT_EQ(list.count(), 5);
    mark_all(list);
    reset_curve_pair_skips();
    EXPECT_EQ(constrain_curves_tangent(list), 0);
    EXPECT_EQ(curve_pair_skips(4), 3) << "arc pairs (1,2), (1,3), (2,3)";
    EXPECT_EQ(curve_pair_skips(2), 6) << "each of three arcs with each of two lines";
    EXPECT_EQ(curve_pair_skips(1), 0);
    EXPECT_EQ(curve_pair_skips(3), 0);

    reset_curve_pair_skips();
    EXPECT_EQ(constrain_tangent_pairs_from(4, list), 0);
    EXPECT_EQ(curve_pair_skips(1) + curve_pair_skips(2) + curve_pair_skips(4), 0) << "a line with a later line";

    CurveList line_first;
    for (const std::int32_t i : {4, 1, 2, 5}) line_first.curves.push_back(list.at(i));
    reset_curve_pair_skips();
    constrain_tangent_pairs_from(1, line_first);
    EXPECT_EQ(curve_pair_skips(1), 2) << "the line with the two arcs after it";
    EXPECT_EQ(curve_pair_skips(2) + curve_pair_skips(4), 0);

    reset_curve_pair_skips();
    for (int counter = 1; counter <= 4; ++counter) EXPECT_EQ(curve_pair_skips(counter), 0);
}

// Four circles of radius 10 on the corners of a square of side 20, each
// touching the next round the ring. The walk relates each touching pair
// once (four relations, one concentric cylinder each, each centre on at
// most two), ends, and a second walk finds every pair related already.
// A new radius keeps every tangency of the ring.
TEST_F(CurvesTangent, ARingOfTouchingCirclesIsRelatedOncePerPair) {
    const Vec3 centres[] = {at(100, 100), at(120, 100), at(120, 120), at(100, 120)};
    load(kvtest::entities_drawing({circle("C1", "0", 100, 100, 10), circle("C2", "0", 120, 100, 10),
                                   circle("C3", "0", 120, 120, 10), circle("C4", "0", 100, 120, 10)}));
    std::vector<ObjectRef> ring;
    for (const Vec3 c : centres) ring.push_back(arc_at(c, 10));
    CurveList list;
    collect_curves(list);
    dimension_constraint_count() = 0;
    const std::int32_t cylinders = objects_of(ModelType::CYLINDER);
    EXPECT_EQ(constrain_curves_tangent(list), 4);
    EXPECT_EQ(dimension_constraint_count(), 4);
    EXPECT_EQ(objects_of(ModelType::CYLINDER), cylinders + 4);
    // Each touching pair has exactly one cylinder around one of the two
    // that holds the other's centre; the pairs across the square none.
    for (std::size_t i = 0; i < ring.size(); ++i) {
        for (std::size_t j = i + 1; j < ring.size(); ++j) {
            int ties = 0;
            for (const auto& [leader, follower] : {std::pair{ring[i], ring[j]}, {ring[j], ring[i]}}) {
                const ObjectRef c = arc_centre_point(follower);
                for (std::int32_t m = 1; m <= member_count(c); ++m) {
                    const ObjectRef k = get_member(m, c);
                    if (object_construction(k) == CYLINDER_CONCENTRIC &&
                        get_member(1, k).serial == arc_cylinder(leader).serial)
                        ++ties;
                }
            }
            const bool neighbours = (j - i) % 2 == 1;
            EXPECT_EQ(ties, neighbours ? 1 : 0) << "circles " << i + 1 << " and " << j + 1;
        }
    }
    evaluate_and_save();
    ASSERT_EQ(warning_count(), 0);

    dimension_constraint_count() = 0;
    EXPECT_EQ(constrain_curves_tangent(list), 0) << "a second walk";
    EXPECT_EQ(dimension_constraint_count(), 0);
    EXPECT_EQ(objects_of(ModelType::CYLINDER), cylinders + 4);

    ASSERT_EQ(change(cylinder_radius_value(arc_cylinder(ring[0])), 12), 0);
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const ArcRecord p = stored_arc(ring[i]);
        const ArcRecord q = stored_arc(ring[(i + 1) % ring.size()]);
        EXPECT_NEAR(point_distance(p.centre, q.centre), p.radius1 + q.radius1, 1e-9) << "circle " << i + 1;
    }
}

// The plane of a line that touches an arc is the line's own, not the
// drawing's plane they share; a line that crosses the arc has none.
TEST_F(CurvesTangent, TheTouchingPlaneIsTheLinesOwn) {
    load(kvtest::entities_drawing(
        {arc("A", 140, 110, 10, 180, 360), line("T", "0", 100, 100, 170, 100), line("S", "0", 135, 80, 135, 150)}));
    const ObjectRef a = arc_at(at(140, 110), 10);
    const ObjectRef tangent = line_from(at(100, 100));
    const ObjectRef crossing = line_from(at(135, 80));
    EXPECT_EQ(touching_line_plane(tangent, a).serial, side_of(tangent).serial);
    EXPECT_EQ(touching_line_plane(crossing, a).serial, 0);
    EXPECT_EQ(no_extra_relation(tangent, a), 0);
}

// The line-arc builder refuses, making nothing: curves of a feature (the
// skip counted), a line that does not touch, an arc whose radius follows
// another value or carries a tag.
TEST_F(CurvesTangent, TheLineArcBuilderRefusesWhatItMustLeave) {
    enum Setup { MarkedLine, MarkedArc, NotTouching, RadiusFollows, RadiusTagged };
    struct Case {
        const char* what;
        Setup setup;
        std::int32_t skipped;
    };
    const Case cases[] = {
        {"the line's plane marked", MarkedLine, 1},  {"the arc's cylinder marked", MarkedArc, 1},
        {"the line does not touch", NotTouching, 0}, {"the radius follows another", RadiusFollows, 0},
        {"the radius is tagged", RadiusTagged, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load_case(kvtest::entities_drawing({arc("A", 140, 110, 10, 180, 360), circle("B", "0", 300, 300, 10),
                                            line("T", "0", 100, 100, 170, 100), line("S", "0", 100, 50, 170, 50)}));
        const ObjectRef a = arc_at(at(140, 110), 10);
        ObjectRef l = line_from(at(100, 100));
        const ObjectRef r = cylinder_radius_value(arc_cylinder(a));
        switch (c.setup) {
            case MarkedLine: set_feature_mark(side_of(l), 1, 1); break;
            case MarkedArc: set_feature_mark(arc_cylinder(a), 1, 2); break;
            case NotTouching: l = line_from(at(100, 50)); break;
            case RadiusFollows:
                ASSERT_EQ(link_equal_dimensions(r, cylinder_radius_value(arc_cylinder(arc_at(at(300, 300), 10))), 1),
                          1);
                break;
            case RadiusTagged: set_dimension_value_tag(r, 1); break;
        }
        reset_curve_pair_skips();
        dimension_constraint_count() = 0;
        const std::int32_t objects = objects_of(ModelType::CYLINDER) + objects_of(ModelType::DIMENSION);
        EXPECT_EQ(constrain_line_arc_tangent(l, a), 0);
        EXPECT_EQ(curve_pair_skips(1), c.skipped);
        EXPECT_EQ(dimension_constraint_count(), 0);
        EXPECT_EQ(objects_of(ModelType::CYLINDER) + objects_of(ModelType::DIMENSION), objects);
    }
}

// What a walk over the curve pairs of a list made and counted: relations,
// cylinders, gates, the four skip counters, the prefilter's refusals and
// passes, and the members of every arc's centre.
struct PairWalkOutcome {
    std::int32_t made = 0, constraints = 0, cylinders = 0, gates = 0;
    std::int32_t skips[4] = {};
    std::int64_t refused = 0, passed = 0;
    std::vector<std::vector<std::int32_t>> centre_members;
};

// Walks the pairs of the list with the prefilter on (its boxes as the load
// gives them) and the curves at the `marked` places marked: every pair
// handed on, or only those the prefilter may pass.
PairWalkOutcome walk_curve_pairs(const CurveList& list, bool every_pair, std::initializer_list<std::int32_t> marked) {
    set_option(kTouchExtentsOption, 1);
    set_extent_frames(Axis{at(0, 0), make_vec(1, 0, 0)}, Axis{at(0, 0), make_vec(0, 1, 0)},
                      Axis{at(0, 0), make_vec(0, 0, 1)});
    for (std::int32_t i = 1; i <= list.count(); ++i) {
        if (object_type(list.at(i)) == ModelType::ARC) {
            widen_extents_by_arc(list.at(i), stored_arc(list.at(i)));
        } else {
            LineValue l{};
            ObjectRef key = list.at(i);
            get_line(&key, &l);
            widen_extents_by_segment(key, l.point, l.direction);
        }
    }
    for (const std::int32_t i : marked) set_feature_mark(curve_surface(list.at(i)), 1, 1);
    reset_curve_pair_skips();
    reset_user_break();
    dimension_constraint_count() = 0;
    const ExtentCounters before = extent_counters();
    PairWalkOutcome o;
    const std::int32_t cylinders = objects_of(ModelType::CYLINDER);
    if (every_pair) {
        for (std::int32_t i = 1; i < list.count(); ++i) {
            o.made += constrain_tangent_pairs_from(i, list);
            if (check_loop_break(3653) != 0) break;
        }
    } else {
        o.made = constrain_curves_tangent(list);
    }
    o.constraints = dimension_constraint_count();
    o.cylinders = objects_of(ModelType::CYLINDER) - cylinders;
    o.gates = loop_gate_count();
    for (int c = 1; c <= 4; ++c) o.skips[c - 1] = curve_pair_skips(c);
    o.refused = extent_counters().plane_rejected - before.plane_rejected;
    o.passed = extent_counters().plane_passed - before.plane_passed;
    o.centre_members = kvtest::arc_centre_members(list);
    return o;
}

PairWalkOutcome CurvesTangent::walk_drawing_pairs(const std::vector<kvtest::Groups>& entities, bool every_pair,
                                                  std::initializer_list<std::int32_t> marked) {
    load_case(kvtest::entities_drawing(entities));
    CurveList list;
    collect_curves(list);
    return walk_curve_pairs(list, every_pair, marked);
}

void expect_same_pair_walk(const PairWalkOutcome& near, const PairWalkOutcome& full) {
    EXPECT_EQ(near.made, full.made);
    EXPECT_EQ(near.constraints, full.constraints);
    EXPECT_EQ(near.cylinders, full.cylinders);
    EXPECT_EQ(near.gates, full.gates);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(near.skips[c], full.skips[c]) << "counter " << c + 1;
    EXPECT_EQ(near.refused, full.refused);
    EXPECT_EQ(near.passed, full.passed);
    EXPECT_EQ(near.centre_members, full.centre_members);
}

// Many circles far apart, two touching circles and a line touching one of
// them, a few far curves marked: the walk that hands only pairs with
// meeting boxes to the builders makes the same relations, counts the same
// skips and prefilter refusals and passes its gates as often as the walk
// that hands every pair on.
TEST_F(CurvesTangent, PairsFarApartAreCountedAsTheFullWalkCountsThem) {
    std::vector<kvtest::Groups> entities;
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) names.push_back("F" + std::to_string(i));
    for (int i = 0; i < 40; ++i) {
        const double x = 100.0 + 60.0 * (i % 8), y = 100.0 + 60.0 * (i / 8);
        entities.push_back(i % 3 == 2 ? line(names[i].c_str(), "0", x - 10, y, x + 10, y + 5)
                                      : circle(names[i].c_str(), "0", x, y, 5 + i % 4));
    }
    entities.push_back(circle("T1", "0", 1000, 1000, 10));
    entities.push_back(circle("T2", "0", 1020, 1000, 10));
    entities.push_back(line("T3", "0", 970, 990, 1005, 990));
    const auto run = [&](bool every_pair) { return walk_drawing_pairs(entities, every_pair, {3, 7, 30}); };
    const int option = option_enabled(kTouchExtentsOption);
    const PairWalkOutcome full = run(true);
    const PairWalkOutcome near = run(false);
    set_option(kTouchExtentsOption, option);
    ASSERT_GT(full.refused, 0) << "the prefilter must turn pairs down for the walk to skip them";
    EXPECT_EQ(full.made, 2) << "the two circles, and the line with the first";
    EXPECT_GT(full.skips[3] + full.skips[1], 0);
    expect_same_pair_walk(near, full);
}

// Long lines through one point (each box over too many cells to be kept by
// place), circles among them and about that point, one of which a line
// touches, and a marked line, the lines listed first: the walk hands a line
// only the arcs after it, and makes and counts what the walk over every pair
// makes and counts.
TEST_F(CurvesTangent, LinesThroughOnePointAreCountedAsTheFullWalkCountsThem) {
    std::vector<kvtest::Groups> entities;
    for (int i = 0; i < 24; ++i) {
        const double a = 3.14159265358979323846 * (i + 0.5) / 24.0;
        entities.push_back(line("S", "0", 500 - 200 * std::cos(a), 500 - 200 * std::sin(a), 500 + 200 * std::cos(a),
                                500 + 200 * std::sin(a)));
        if (i % 4 == 1) entities.push_back(circle("C", "0", 420 + 8 * i, 560, 6));
    }
    // Short lines all over, so that the grid's cells are small beside the
    // long lines.
    for (int i = 0; i < 144; ++i) {
        const double x = 305.0 + 33.0 * (i % 12), y = 311.0 + 33.0 * (i / 12);
        entities.push_back(line("F", "0", x, y, x + 2, y + 1));
    }
    // A circle the horizontal line at y = 700 touches from above.
    entities.push_back(line("T", "0", 250, 700, 350, 700));
    entities.push_back(circle("D", "0", 300, 710, 10));
    // A circle about the point the long lines pass through, after them all.
    entities.push_back(circle("O", "0", 500, 500, 50));
    const auto run = [&](bool every_pair) {
        load_case(kvtest::entities_drawing(entities));
        CurveList collected;
        collect_curves(collected);
        // The lines first, each then paired with every arc.
        CurveList list;
        for (const bool lines : {true, false})
            for (std::int32_t i = 1; i <= collected.count(); ++i)
                if ((object_type(collected.at(i)) == ModelType::LINE) == lines) list.curves.push_back(collected.at(i));
        return walk_curve_pairs(list, every_pair, {3});
    };
    const int option = option_enabled(kTouchExtentsOption);
    const PairWalkOutcome full = run(true);
    const PairWalkOutcome near = run(false);
    set_option(kTouchExtentsOption, option);
    EXPECT_EQ(full.made, 1) << "the line touching the last circle";
    EXPECT_GT(full.refused, 0);
    expect_same_pair_walk(near, full);
}

// Arcs about one centre (quarters from the axes and whole circles, whose
// boxes all hold that centre, a few marked, two meeting at an end), arcs
// about it that keep off the centre's box point, another such family, a
// circle touching the largest arc from outside and a line touching one of
// the circles: the walk that settles the pairs of one centre without their
// builder makes and counts what the walk over every pair makes and counts.
TEST_F(CurvesTangent, ArcsAboutOneCentreAreCountedAsTheFullWalkCountsThem) {
    std::vector<kvtest::Groups> entities;
    for (int i = 0; i < 30; ++i) {
        const double r = 5.0 + i;
        entities.push_back(i % 5 == 4 ? circle("H", "0", 100, 100, r) : kvtest::arc("H", "0", 100, 100, r, 0, 90));
        if (i % 7 == 3) entities.push_back(kvtest::arc("K", "0", 100, 100, r + 0.5, 10, 80));
        if (i % 6 == 1) entities.push_back(kvtest::arc("G", "0", 400, 100, r, 90, 180));
    }
    // Two arcs of one radius meeting at (100, 140).
    entities.push_back(kvtest::arc("E", "0", 100, 100, 40, 90, 180));
    entities.push_back(kvtest::arc("E", "0", 100, 100, 40, 180, 270));
    // A circle touching the quarter of radius 34 at (134, 100).
    entities.push_back(circle("T", "0", 139, 100, 5));
    // A line touching the circle of radius 9 from above.
    entities.push_back(line("L", "0", 90, 109, 110, 109));
    const auto run = [&](bool every_pair) { return walk_drawing_pairs(entities, every_pair, {3, 7, 30}); };
    const int option = option_enabled(kTouchExtentsOption);
    const PairWalkOutcome full = run(true);
    {
        CurveList list;
        collect_curves(list);
        ExtentPairs boxes;
        ASSERT_TRUE(boxes.build(list));
        ASSERT_EQ(boxes.hub_count(), 2) << "the arcs from the axes about each centre";
        EXPECT_GE(boxes.hub_members(1).size() + boxes.hub_members(2).size(), 30u);
    }
    const PairWalkOutcome near = run(false);
    set_option(kTouchExtentsOption, option);
    EXPECT_GT(full.passed, 400) << "pairs about one centre pass the prefilter";
    EXPECT_GT(full.made, 0) << "a curve touching the family from outside";
    expect_same_pair_walk(near, full);
}

}  // namespace
}  // namespace kv::test
