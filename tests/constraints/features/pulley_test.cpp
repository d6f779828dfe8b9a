// Belts over two pulleys: computed values written current and saved (angles
// kept in their quadrant, values already held left alone), which circles
// can carry a belt, the relations made on a found belt drive (the belt
// angle and offsets exact, the tags, the marks), refusals that leave the
// model as it was (equal pulleys, crossed belts, a missing radial line,
// centre-line belts, circles lying nearly inside one another), a belt
// drive keeping its tangencies and angle when the small radius changes, and
// the walk over the pairs sharing tangent planes finding what the walk over
// every pair finds.
#include "constraints/features/pulley.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "constraints/features/flange.h"
#include "foundation/host_layer/layers.h"
#include "model/object_registry.h"
#include "model/value_tables.h"
#include "tests/support/constraints/feature_drawings.h"
#include "tests/support/constraints/walk_outcome.h"
#include "tests/support/drawing/completion_fixture.h"
#include "tests/support/dxf_builder.h"

namespace kv::test {
namespace {

constexpr double kDegrees = kDegreesPerRadian;

using kvtest::belt_angle;
using kvtest::centre;
using kvtest::Circle;
using kvtest::circle;
using kvtest::items_tagged;
using kvtest::segment;
constexpr Circle kSmall = kvtest::kSmallPulley;
constexpr Circle kLarge = kvtest::kLargePulley;

std::vector<kvtest::Groups> drive(Circle a, Circle b, const kvtest::Drive& d = {}) {
    return kvtest::belt_drive(a, b, d);
}
std::int32_t mark_of(ObjectRef object) { return kvtest::feature_mark_of(object); }

std::vector<ValueRecord> all_values() {
    std::vector<ValueRecord> out;
    std::int32_t cursor = 0;
    ObjectRef item;
    while (next_object_of_type(ModelType::DIMENSION, &cursor, &item) == 1) {
        out.push_back(stored_value_record(item));
        out.push_back(saved_value_record(item));
    }
    return out;
}

double distance_to(ObjectRef plane, Vec3 p) {
    const PlaneValue v = stored_plane(plane);
    return std::fabs(signed_plane_distance(p, v.point, v.direction));
}

class PulleyTest : public CompletionTest {
protected:
    void fresh() {
        reset();
        SetUp();
        lines_read_.clear();
        arcs_read_.clear();
    }
    ObjectRef cylinder_at(Circle c) { return arc_cylinder(arc_at(centre(c), c.r)); }
    // The side planes of the lines that start on the circle.
    std::vector<ObjectRef> belts_from(Circle c) {
        std::vector<ObjectRef> out;
        for (const auto& [i, v] : lines_read_)
            if (std::fabs(point_distance(v.point, centre(c)) - c.r) < 1e-9) out.push_back(side_of(record(i).object));
        return out;
    }
    std::vector<std::int32_t> line_plane_constructions() {
        std::vector<std::int32_t> out;
        for (const auto& [i, v] : lines_read_) out.push_back(object_construction(side_of(record(i).object)));
        return out;
    }
};

TEST_F(PulleyTest, ComputedValuesAreWrittenCurrentAndSaved) {
    load(kvtest::entities_drawing({circle(kSmall)}));
    geometry_tolerances().lo_length = 1e-5;
    struct Case {
        const char* what;
        ValueKind kind;
        double stored, secondary, v;
        std::int32_t wrote;
        double value, secondary_after;
    };
    const Case cases[] = {
        {"angle whose cosine agrees", ValueKind::ANGULAR, 150, 150, 30, 0, 150, 150},
        {"angle in the second quadrant", ValueKind::ANGULAR, 150, 150, 40, 1, 140, 140},
        {"angle in the first quadrant", ValueKind::ANGULAR, 20, 20, 40, 1, 40, 40},
        {"angle in the third quadrant", ValueKind::ANGULAR, 200, 200, 40, 1, 220, 220},
        {"angle in the fourth quadrant", ValueKind::ANGULAR, 300, 300, 40, 1, 320, 320},
        {"angle kept folded", ValueKind::ANGULAR, 170, 10, 20, 1, 160, 20},
        {"length within the lower tolerance", ValueKind::LINEAR, 10.000004, 10.000004, 10, 0, 10.000004, 10.000004},
        {"length", ValueKind::LINEAR, 10, 10, 12, 1, 12, 12},
        {"radius", ValueKind::RADIAL, 5, 5, 6, 1, 6, 6},
        {"diameter holding the radius", ValueKind::DIAMETRAL, 20, 10, 10, 0, 20, 10},
        {"diameter", ValueKind::DIAMETRAL, 20, 10, 12, 1, 24, 12},
        {"a kind it does not handle", ValueKind::TAPER, 3, 3, 4, 0, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ValueRecord r = make_value_record(c.stored, c.kind);
        r.secondary_value = c.secondary;
        ObjectRef item = create_value_item(1, r);
        EXPECT_EQ(apply_computed_value(item, c.v), c.wrote);
        for (const ValueRecord& now : {stored_value_record(item), saved_value_record(item)}) {
            EXPECT_NEAR(now.value, c.value, 1e-12);
            EXPECT_NEAR(now.secondary_value, c.secondary_after, 1e-12);
        }
    }
    EXPECT_EQ(apply_computed_value(ObjectRef{}, 5.0), 0) << "no item";
}

TEST_F(PulleyTest, APairNeedsDifferentRadiiDistinctCentresAndParallelAxes) {
    const double up = 1e-4;  // the fixture's length tolerance
    load(kvtest::entities_drawing({circle(kSmall), circle(kLarge), circle({100, 100, 20}), circle({150, 150, 10}),
                                   circle({200, 100, 10 + 0.5 * up})}));
    const ObjectRef small = cylinder_at(kSmall), large = cylinder_at(kLarge);
    const ObjectRef across = create_cylinder(1, make_cylinder_record(20, make_vec(150, 100, 0), make_vec(160, 100, 0)));
    struct Case {
        const char* what;
        ObjectRef a, b;
        std::int32_t pair;
    };
    const Case cases[] = {
        {"small and large", small, large, 1},
        {"large and small", large, small, 1},
        {"concentric", small, cylinder_at({100, 100, 20}), 0},
        {"equal radii", small, cylinder_at({150, 150, 10}), 0},
        {"radii equal within the tolerance", small, cylinder_at({200, 100, 10 + 0.5 * up}), 0},
        {"axes crossing", small, across, 0},
        {"an arc is no cylinder", arc_at(centre(kSmall), 10), large, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(is_pulley_pair(c.a, c.b), c.pair);
    }
}

TEST_F(PulleyTest, ABeltDriveIsTiedTogetherWithItsExactAngle) {
    for (const bool large_first : {false, true}) {
        SCOPED_TRACE(large_first ? "large pulley drawn first" : "small pulley drawn first");
        fresh();
        load(kvtest::entities_drawing(large_first ? drive(kLarge, kSmall) : drive(kSmall, kLarge)));
        const ObjectRef small = cylinder_at(kSmall), large = cylinder_at(kLarge);
        const std::vector<ObjectRef> belts = belts_from(large_first ? kLarge : kSmall);
        ASSERT_EQ(recognize_pulley(), 1);
        EXPECT_EQ(mark_of(small), 2);
        EXPECT_EQ(mark_of(large), 2);

        const double alpha = std::atan2(10.0, std::sqrt(2400.0)) * kDegrees;  // about 11.537
        const auto angles = items_tagged(14);
        ASSERT_EQ(angles.size(), 2u);
        for (const ObjectRef a : angles) {
            EXPECT_NEAR(belt_angle(a), alpha, 1e-9);
            EXPECT_EQ(saved_value_record(a).value, stored_value_record(a).value);
        }
        ASSERT_EQ(items_tagged(11).size(), 1u);
        EXPECT_NEAR(stored_value_record(items_tagged(11)[0]).value, 50.0, 1e-9) << "the centre distance";
        for (const auto& [tag, pulley] : {std::pair{12, small}, {13, large}}) {
            ASSERT_EQ(items_tagged(tag).size(), 1u) << tag;
            EXPECT_EQ(items_tagged(tag)[0].serial, cylinder_radius_value(pulley).serial) << tag;
        }

        // Both belts at the small radius from their parallels through the
        // small centre; a new small radius keeps them tangent to both.
        ASSERT_EQ(belts.size(), 2u);
        for (const ObjectRef belt : belts) {
            ASSERT_EQ(object_construction(belt), PLANE_OFFSET);
            EXPECT_NEAR(stored_value_record(plane_dimension_value(belt)).value, 10.0, 1e-9);
        }
        evaluate_and_save();  // as the load does after its constraint steps
        EXPECT_EQ(warning_count(), 0);
        EXPECT_EQ(change(cylinder_radius_value(small), 12.0), 0);
        for (const ObjectRef belt : belts) {
            EXPECT_NEAR(distance_to(belt, centre(kSmall)), 12.0, 1e-6);
            EXPECT_NEAR(distance_to(belt, centre(kLarge)), 20.0, 1e-6);
        }
        for (const ObjectRef a : angles) EXPECT_NEAR(belt_angle(a), std::asin(8.0 / 50.0) * kDegrees, 1e-9);
    }
}

TEST_F(PulleyTest, OutlinesThatCarryNoBeltChangeNothing) {
    // Circles lying nearly inside one another (centres 9.999 apart, radii
    // 10 and 20) with two lines through the point where they touch, turned
    // by 1.5 degrees either way: within a length tolerance of 0.01 both
    // touch both circles, yet the belt angle has no value.
    const Circle inner{100, 100, 10}, outer{109.999, 100, 20};
    const double t = 1.5 / kDegrees;
    std::vector<kvtest::Groups> nested{circle(inner), circle(outer)};
    for (const double s : {1.0, -1.0}) {
        const Vec3 along = make_vec(s * std::sin(t), std::cos(t), 0);
        const Vec3 n = make_vec(std::cos(t), -s * std::sin(t), 0);
        nested.push_back(segment(make_vec(90 - 10 * along.x, 100 - 10 * along.y, 0),
                                 make_vec(90 + 10 * along.x, 100 + 10 * along.y, 0)));
        nested.push_back(segment(centre(inner), make_vec(100 - 10 * n.x, 100 - 10 * n.y, 0)));
        nested.push_back(segment(centre(outer), make_vec(outer.x - 20 * n.x, 100 - 20 * n.y, 0)));
    }
    struct Case {
        const char* what;
        std::vector<kvtest::Groups> entities;
        double up;  // the length tolerance while recognising; 0 for the fixture's
    };
    const Case cases[] = {
        {"equal pulleys", drive(kSmall, {150, 100, 10}), 0.0},
        {"crossed belt", drive(kSmall, kLarge, {.crossed = true}), 0.0},
        {"a radial line missing", drive(kSmall, kLarge, {.all_radials = false}), 0.0},
        {"belts drawn as centre lines", drive(kSmall, kLarge, {.belt_linetype = "CENTER"}), 0.0},
        {"circles nearly inside one another", nested, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        add_centerline_type("CENTER");
        load(kvtest::entities_drawing(c.entities));
        if (c.up > 0) geometry_tolerances().up_length = c.up;
        const std::vector<std::int32_t> before = line_plane_constructions();
        const std::size_t items = all_values().size();
        EXPECT_EQ(recognize_pulley(), 0);
        EXPECT_EQ(line_plane_constructions(), before);
        const std::vector<ValueRecord> values = all_values();
        EXPECT_EQ(values.size(), items) << "no value item made";
        for (const ValueRecord& r : values) EXPECT_TRUE(std::isfinite(r.value) && std::isfinite(r.secondary_value));
        std::int32_t cursor = 0;
        ObjectRef cylinder;
        while (next_object_of_type(ModelType::CYLINDER, &cursor, &cylinder) == 1) EXPECT_EQ(mark_of(cylinder), 0);
    }
}

TEST_F(PulleyTest, AFlangesCirclesAreNoPulleys) {
    // Lugs of 5 and a hub of 10 with their outer tangents: the flange
    // recogniser takes them first, and the pulley recogniser leaves them.
    const Circle lug{60, 100, 5}, hub{100, 100, 10};
    std::vector<kvtest::Groups> entities = drive(lug, hub, {.all_radials = false});
    load(kvtest::entities_drawing(entities));
    set_feature_mark(cylinder_at(lug), 1, 1);
    EXPECT_EQ(recognize_pulley(), 0);
    EXPECT_EQ(mark_of(cylinder_at(hub)), 0);
}

// Two belt drives among look-alikes: a crossed belt (two shared planes, no
// drive), circles of many radii standing on one line (one shared plane
// each), circles about one centre (exactly, but for rounding, and nearly),
// a crowd of circles about one centre, equal circles in a row, a pair of
// radii equal within the tolerance, one circle marked by another
// recogniser, a drive listed after all of them, a fan of circles
// between two lines (every pair of them shares both, no drive), and a row
// of circles of radii all within the tolerance of one another. The walk
// over the pairs that share two tangent planes builds what the walk over
// every pair builds, passes as many gates and leaves the same model.
TEST_F(PulleyTest, TheWalkOverCandidatePairsBuildsWhatTheWalkOverEveryPairBuilds) {
    std::vector<kvtest::Groups> entities;
    for (int k = 0; k < 10; ++k) entities.push_back(circle({20.0 + 30.0 * k, -3.0 - k, 3.0 + k}));
    entities.push_back(segment(make_vec(0, -20, 0), make_vec(400, -20, 0)));
    for (const auto& g : drive(kSmall, kLarge)) entities.push_back(g);
    for (int k = 0; k < 6; ++k) entities.push_back(circle({600, 600, 2.0 + k}));
    // About one centre but for rounding, and centres apart by a fraction of
    // the length tolerance (1e-4) up to a little more than it.
    for (int k = 0; k < 6; ++k) entities.push_back(circle({600 + 1e-9 * k, 650 - 2e-9 * k, 2.0 + k}));
    for (int k = 0; k < 6; ++k) entities.push_back(circle({650 + 0.25e-4 * k, 650 - 0.2e-4 * k, 2.0 + k}));
    // A crowd about one centre, more than a cluster counts member by member.
    for (int k = 0; k < 20; ++k) entities.push_back(circle({800 + 1e-9 * (k % 3), 650, 2.0 + 0.5 * k}));
    for (const auto& g : drive({400, 100, 8}, {470, 100, 15}, {.crossed = true})) entities.push_back(g);
    for (int k = 0; k < 8; ++k) entities.push_back(circle({700.0 + 20 * k, 300, 6}));
    entities.push_back(segment(make_vec(690, 294, 0), make_vec(860, 294, 0)));
    entities.push_back(circle({700, 400, 6}));
    entities.push_back(circle({720, 400, 6 + 5e-5}));
    for (const auto& g : drive({100, 700, 12}, {180, 700, 5})) entities.push_back(g);
    // Three circles of a fan between two lines: each pair shares both lines
    // (a circle with several partners) but no radial line carries a belt.
    const double sine = 0.2, cosine = std::sqrt(1.0 - sine * sine);
    entities.push_back(segment(make_vec(900, 900, 0), make_vec(900 + 200 * cosine, 900 + 200 * sine, 0)));
    entities.push_back(segment(make_vec(900, 900, 0), make_vec(900 + 200 * cosine, 900 - 200 * sine, 0)));
    for (const double d : {50.0, 80.0, 120.0}) entities.push_back(circle({900 + d, 900, d * sine}));
    // A row of circles whose radii differ by less than the tolerance, more
    // distinct radii within it than are counted one radius at a time.
    for (int k = 0; k < 20; ++k) entities.push_back(circle({100.0 + 15 * k, 950, 6 + 1e-6 * k}));
    const std::string drawing = kvtest::entities_drawing(entities);

    kvtest::WalkOutcome outcome[2];
    for (const CandidateWalk walk : {CandidateWalk::Every, CandidateWalk::Indexed}) {
        fresh();
        load(drawing);
        set_feature_mark(cylinder_at({20, -3, 3}), 1, 1);
        outcome[walk == CandidateWalk::Indexed] = kvtest::run_counted([&] { return recognize_pulley(walk); });
    }
    const kvtest::WalkOutcome& every = outcome[0];
    const kvtest::WalkOutcome& indexed = outcome[1];
    EXPECT_EQ(every.result, 2) << "the two drives that are not crossed";
    EXPECT_GT(every.gates, 1000) << "a gate per plane for each pair that may carry a belt";
    kvtest::expect_same_outcome(indexed, every);
}

}  // namespace
}  // namespace kv::test
