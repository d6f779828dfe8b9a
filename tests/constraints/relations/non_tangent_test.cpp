// Planes that cut an arc, paired symmetrically about its centre: the flats
// of a double-D shaft are paired without moving anything, the flats of a
// hole stay symmetric when their distance changes, and flats the circle
// cannot hold are reported rather than computed into nonsense; a line
// tangent to the circle is no candidate; the tolerance within which two
// planes count as symmetric; a pair uses up its entries of the list.
#include "constraints/relations/non_tangent.h"

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "constraints/constraint_count.h"
#include "foundation/core/run_flags.h"
#include "foundation/runtime/break_gates.h"
#include "host/files/path_map.h"
#include "model/dependency_levels.h"
#include "model/entity_table.h"
#include "model/objects/equal_value_links.h"
#include "tests/support/constraints/walk_outcome.h"
#include "tests/support/drawing/completion_fixture.h"
#include "tests/support/temp_dir.h"

namespace kv::test {
namespace {

using kvtest::line;

constexpr double kR = 5.0;
const Vec3 kCentre = make_vec(100, 100, 0);

// Half the chord the circle cuts at the distance h from its centre.
double half_chord(double h) { return std::sqrt(kR * kR - h * h); }

class NonTangent : public CompletionTest {
protected:
    static void settle() {
        reset_level_walks();
        evaluate_and_save();
    }
    // Where a plane square to y crosses the y axis.
    static double y_of(ObjectRef plane) {
        const PlaneValue p = stored_plane(plane);
        return p.point.x * p.direction.x + p.point.y * p.direction.y;
    }
    static bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
    // Every point and plane of the model holds finite numbers.
    static void expect_all_finite() {
        for (const ModelType type : {ModelType::POINT, ModelType::PLANE}) {
            std::int32_t cursor = 0;
            ObjectRef object;
            while (next_object_of_type(type, &cursor, &object) == 1) {
                if (type == ModelType::POINT) {
                    EXPECT_TRUE(finite(stored_point(object))) << object.serial;
                }
                if (type == ModelType::PLANE) {
                    const PlaneValue p = stored_plane(object);
                    EXPECT_TRUE(finite(p.point) && finite(p.direction)) << object.serial;
                }
            }
        }
    }
};

// A shaft of radius 5 about (100,100) with flats at y = 104 and y = 96
// (ends at x = 100 +- 3): two arcs and the two lines between their ends.
std::string double_d() {
    const double x = half_chord(4.0);
    const double a = std::asin(0.8) * 180.0 / std::numbers::pi;
    return kvtest::entities_drawing({arc("R", 100, 100, kR, -a, a), line("T", "0", 100 + x, 104, 100 - x, 104),
                                     arc("L", 100, 100, kR, 180 - a, 180 + a),
                                     line("B", "0", 100 - x, 96, 100 + x, 96)});
}

TEST_F(NonTangent, ADoubleDIsPairedWithoutMovingAnything) {
    load(double_d());
    const double x = half_chord(4.0);
    const ObjectRef top = side_of(line_from(make_vec(100 + x, 104, 0)));
    const ObjectRef bottom = side_of(line_from(make_vec(100 - x, 96, 0)));
    settle();
    ASSERT_EQ(warning_count(), 0) << "the drawing itself";
    dimension_constraint_count() = 0;
    EXPECT_GE(constrain_non_tangent(), 1);
    EXPECT_GE(dimension_constraint_count(), 1);
    for (const ObjectRef flat : {top, bottom}) EXPECT_EQ(get_dimension_value_tag(plane_dimension_value(flat)), 4);
    settle();
    EXPECT_EQ(warning_count(), 0);
    EXPECT_NEAR(y_of(top), 104.0, 1e-9);
    EXPECT_NEAR(y_of(bottom), 96.0, 1e-9);
    expect_complete(geometry_tolerances().lo_length, "paired");
}

TEST_F(NonTangent, TheFlatsOfAHoleStaySymmetricWhenTheirDistanceChanges) {
    // A hole of radius 5 with two chords at y = 104 and y = 96.
    const double x = half_chord(4.0);
    load(kvtest::entities_drawing({kvtest::circle("C", "0", 100, 100, kR), line("T", "0", 100 + x, 104, 100 - x, 104),
                                   line("B", "0", 100 - x, 96, 100 + x, 96)}));
    const ObjectRef top = side_of(line_from(make_vec(100 + x, 104, 0)));
    const ObjectRef bottom = side_of(line_from(make_vec(100 - x, 96, 0)));
    settle();
    ASSERT_EQ(warning_count(), 0) << "the drawing itself";
    EXPECT_GE(constrain_non_tangent(), 1);

    // One flat is offset from the other by the distance, the other from the
    // plane through the centre by an item that follows it; both are tagged
    // as a symmetric pair.
    ObjectRef width;
    for (const ObjectRef flat : {top, bottom}) {
        const ObjectRef item = plane_dimension_value(flat);
        ASSERT_NE(item.serial, 0);
        if (is_object_defined(item) == 0) width = item;
        EXPECT_EQ(get_dimension_value_tag(item), 4);
    }
    ASSERT_NE(width.serial, 0) << "no free item sets the distance of the flats";
    settle();
    EXPECT_EQ(warning_count(), 0);
    for (const double distance : {6.0, 9.0}) {
        SCOPED_TRACE(distance);
        EXPECT_EQ(change(width, distance), 0);
        EXPECT_NEAR(y_of(top), 100 + distance / 2, 1e-9);
        EXPECT_NEAR(y_of(bottom), 100 - distance / 2, 1e-9);
        expect_near(kCentre, stored_point(arc_centre_point(arc_at(kCentre, kR))));
    }
}

TEST_F(NonTangent, ADoubleDWhoseFlatsOutgrowTheCircleWarnsAndStaysFinite) {
    load(double_d());
    const double x = half_chord(4.0);
    const ObjectRef top = side_of(line_from(make_vec(100 + x, 104, 0)));
    EXPECT_GE(constrain_non_tangent(), 1);
    settle();
    ObjectRef width = plane_dimension_value(top);
    if (is_object_defined(width) == 1) width = equal_value_master(width);
    // Flats 12 apart about a circle of diameter 10: the arcs cannot reach
    // the line ends; the evaluation says so and keeps finite geometry.
    EXPECT_NE(change(width, 12.0), 0);
    expect_all_finite();
}

TEST_F(NonTangent, OnlyLinesThatCutTheCircleAreCandidates) {
    const double x = half_chord(4.0);
    load(kvtest::entities_drawing({kvtest::circle("C", "0", 100, 100, kR),
                                   line("K", "0", 100 - x, 104, 100 + x, 104),  // a chord: cuts
                                   line("T", "0", 100, 105, 120, 105),          // tangent at its end
                                   line("F", "0", 150, 150, 160, 150)}));       // far off
    struct Case {
        const char* what;
        Vec3 start;
        bool candidate;
    };
    const Case cases[] = {{"a chord", make_vec(100 - x, 104, 0), true},
                          {"a tangent line", make_vec(100, 105, 0), false},
                          {"a line off the circle", make_vec(150, 150, 0), false}};
    std::vector<ObjectRef> list;
    collect_cutting_planes(arc_at(kCentre, kR), &list);
    for (const Case& c : cases) {
        const ObjectRef plane = side_of(line_from(c.start));
        bool found = false;
        for (std::size_t i = 1; i < list.size(); ++i) found = found || list[i].serial == plane.serial;
        EXPECT_EQ(found, c.candidate) << c.what;
    }
}

TEST_F(NonTangent, TwoPlanesAreSymmetricWithinTheLengthTolerance) {
    load(kvtest::entities_drawing({kvtest::circle("C", "0", 100, 100, kR)}));
    const ObjectRef circle = arc_at(kCentre, kR);
    const ObjectRef above = plane_at(make_vec(100, 104, 0), Y);
    struct Case {
        const char* what;
        ObjectRef other;
        std::int32_t symmetric;
    };
    const Case cases[] = {
        {"4 and -4.0000001", plane_at(make_vec(100, 100 - 4.0000001, 0), Y), 1},
        {"4 and -4.1", plane_at(make_vec(100, 95.9, 0), Y), 0},
        {"the same plane twice", above, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(planes_symmetric_about_arc(circle, above, c.other), c.symmetric) << c.what;
}

TEST_F(NonTangent, APairUsesUpItsEntriesAndLeavesTheOthers) {
    load(kvtest::entities_drawing({kvtest::circle("C", "0", 100, 100, kR)}));
    const ObjectRef circle = arc_at(kCentre, kR);
    const ObjectRef above = plane_at(make_vec(100, 104, 0), Y);
    const ObjectRef across = plane_at(make_vec(107, 100, 0), X);
    const ObjectRef below = plane_at(make_vec(100, 96, 0), Y);
    settle();
    std::vector<ObjectRef> list = {ObjectRef{}, above, across, below};
    ObjectRef p1, p2;
    EXPECT_EQ(find_parallel_partner(3, 1, list.data(), &p1, &p2), 3);
    EXPECT_EQ(p2.serial, below.serial);
    EXPECT_EQ(find_parallel_partner(3, 2, list.data(), &p1, &p2), 0) << "nothing is parallel to the plane across";

    EXPECT_EQ(constrain_symmetric_planes(circle, above, across), 0) << "planes that cross are no pair";
    EXPECT_EQ(object_construction(above), CONSTRUCTION_UNDEFINED);

    EXPECT_EQ(pair_symmetric_planes(circle, 3, list.data()), 1);
    EXPECT_EQ(list[1].serial, 0);
    EXPECT_EQ(list[2].serial, across.serial);
    EXPECT_EQ(list[3].serial, 0);
    settle();
    EXPECT_EQ(warning_count(), 0);
    // The full circle's centre stands on the plane through it square to the
    // pair, and on the plane of the pair's centre.
    const ObjectRef centre = arc_centre_point(circle);
    ObjectRef width;
    for (const ObjectRef flat : {above, below})
        if (is_object_defined(plane_dimension_value(flat)) == 0) width = plane_dimension_value(flat);
    ASSERT_NE(width.serial, 0);
    EXPECT_EQ(change(width, 6.0), 0);
    EXPECT_NEAR(y_of(above) + y_of(below), 200.0, 1e-9);
    EXPECT_NEAR(std::fabs(y_of(above) - y_of(below)), 6.0, 1e-9);
    expect_near(kCentre, stored_point(centre));
}

TEST_F(NonTangent, ADimensionWhoseExtensionLineIsTangentIsNoCandidate) {
    // Linear dimensions across the hole of radius 5 between two planes
    // square to y, measured at points on the circle (their extension lines
    // start there).
    struct Case {
        const char* what;
        double y1, y2;
        Vec3 p1, p2;
        bool candidate;
    };
    const Case cases[] = {
        {"planes that cut the circle", 104, 96, make_vec(103, 104, 0), make_vec(97, 96, 0), true},
        {"planes tangent at the dimension's points", 105, 95, make_vec(100, 105, 0), make_vec(100, 95, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(kvtest::entities_drawing({kvtest::circle("C", "0", 100, 100, kR)}));
        const ObjectRef e1 = plane_at(make_vec(100, c.y1, 0), Y);
        const ObjectRef e2 = plane_at(make_vec(100, c.y2, 0), Y);
        const std::int32_t index = add_entity(EntityName{{4711, 1}});
        EntityRecord& r = *entity_record(index);
        set_entity_kind(index, EntityKind::DIMENSION);
        r.dimension().dimension_type = 0;
        r.surface_1 = e1;
        r.surface_2 = e2;
        r.dimension().point_1 = point_at(c.p1);
        r.dimension().point_2 = point_at(c.p2);
        set_entity_point(index, 3, c.p1);
        set_entity_point(index, 4, c.p2);
        settle();
        const ObjectRef circle = arc_at(kCentre, kR);
        EXPECT_EQ(extension_plane_tangent_at_point(3, circle, index, 1), c.candidate ? 0 : 1);
        std::vector<ObjectRef> list;
        collect_cutting_planes(circle, &list);
        const std::vector<ObjectRef> want =
            c.candidate ? std::vector<ObjectRef>{ObjectRef{}, e1, e2} : std::vector<ObjectRef>{ObjectRef{}};
        ASSERT_EQ(list.size(), want.size());
        for (std::size_t i = 1; i < want.size(); ++i) EXPECT_EQ(list[i].serial, want[i].serial) << i;
        reset();
    }
}

// The walk that asks only the records whose place lets them cut an arc
// makes the pairs the walk over every record makes, with the gates passed
// as often, also when a break stops it part way: double-D shafts and holes
// with flats in a row, chords, lines tangent to a circle, lines ending on
// one, circles drawn twice, lines far off, and linear dimensions measuring
// a circle across (their points on it) or elsewhere.
TEST_F(NonTangent, ThePlaceWalkPairsWhatTheFullWalkPairs) {
    kvtest::TempDir root("non_tangent_root");
    host::set_root(root.path());
    const double x = half_chord(4.0);
    const double a = std::asin(0.8) * 180.0 / std::numbers::pi;
    std::vector<kvtest::Groups> entities;
    for (int k = 0; k < 6; ++k) {
        const double cx = 100 + 40 * k, cy = 100;
        if (k % 2 == 0) {
            entities.push_back(arc("", cx, cy, kR, -a, a));
            entities.push_back(arc("", cx, cy, kR, 180 - a, 180 + a));
        } else {
            entities.push_back(kvtest::circle("", "0", cx, cy, kR));
        }
        entities.push_back(line("", "0", cx + x, cy + 4, cx - x, cy + 4));
        entities.push_back(line("", "0", cx - x, cy - 4, cx + x, cy - 4));
        entities.push_back(line("", "0", cx - 10, cy + kR, cx + 10, cy + kR));  // tangent
        entities.push_back(line("", "0", cx + kR, cy, cx + kR + 8, cy + 3));    // ends on it
    }
    entities.push_back(kvtest::circle("", "0", 100, 200, kR));
    entities.push_back(kvtest::circle("", "0", 100, 200, kR));
    entities.push_back(line("", "0", 100 - x, 203, 100 + x, 203));
    entities.push_back(line("", "0", 100 - x, 197, 100 + x, 197));
    for (int i = 0; i < 30; ++i)
        entities.push_back(
            line("", "0", 50 + 13 * (i % 10), 300 + 11 * (i / 10), 58 + 13 * (i % 10), 304 + 11 * (i / 10)));
    const std::string dxf = kvtest::entities_drawing(entities);
    // Dimensions from the left and the right of the circle at (140,100) to
    // planes far off on either side, one across the doubled circle, and one
    // between far planes: the points of a dimension, one on a circle at
    // most.
    const auto add_dimensions = [] {
        std::int32_t name = 500;
        for (const auto& [p1, p2] : {std::pair{make_vec(135, 100, 0), make_vec(60, 100, 0)},
                                     std::pair{make_vec(145, 100, 0), make_vec(220, 100, 0)},
                                     std::pair{make_vec(95, 200, 0), make_vec(105, 200, 0)},
                                     std::pair{make_vec(395, 400, 0), make_vec(405, 400, 0)}}) {
            const std::int32_t index = add_entity(EntityName{{name++, 77}});
            EntityRecord& r = *entity_record(index);
            set_entity_kind(index, EntityKind::DIMENSION);
            r.dimension().dimension_type = 0;
            r.surface_1 = plane_at(p1, X);
            r.surface_2 = plane_at(p2, X);
            r.dimension().point_1 = point_at(p1);
            r.dimension().point_2 = point_at(p2);
            for (int slot = 0; slot < 7; ++slot) set_entity_point(index, slot, p1);
            set_entity_point(index, 3, vec_add(p1, make_vec(0, 1, 0)));
            set_entity_point(index, 4, vec_add(p2, make_vec(0, 1, 0)));
        }
    };
    const auto run = [&](NonTangentWalk walk, std::int32_t break_at_poll) {
        load_case(dxf);
        add_dimensions();
        settle();
        return kvtest::run_breaking_at(break_at_poll, [&] { return constrain_non_tangent(walk); });
    };
    for (const std::int32_t poll : {0, 4, 8}) {
        SCOPED_TRACE(poll);
        const kvtest::WalkOutcome full = run(NonTangentWalk::Full, poll);
        const kvtest::WalkOutcome near = run(NonTangentWalk::ByPlace, poll);
        if (poll == 0) {
            EXPECT_EQ(full.result, 14) << "the flats of the six rows, the doubled circle, the dimensions";
        } else {
            EXPECT_LT(full.result, 14) << "the break stops the walk";
        }
        kvtest::expect_same_outcome(near, full);
    }
}

}  // namespace
}  // namespace kv::test
