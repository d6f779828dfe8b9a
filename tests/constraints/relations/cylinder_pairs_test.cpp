// Cylinder pairs: a hole whose centre lies on a pitch circle keeps it there
// when the pitch diameter changes (on the radial plane through it), the
// tolerance of "on", and the pairs that are left alone.
#include "constraints/relations/cylinder_pairs.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "constraints/constraint_count.h"
#include "foundation/core/run_flags.h"
#include "foundation/runtime/break_gates.h"
#include "host/files/path_map.h"
#include "tests/support/constraints/walk_outcome.h"
#include "tests/support/drawing/completion_fixture.h"
#include "tests/support/temp_dir.h"

namespace kv::test {
namespace {

// A pitch circle of radius 30 about (150,100) and a hole of radius 5 on it,
// at (174,118): 30 along (0.8,0.6). Away from the drawing's origin.
constexpr double kPitch = 30.0;
const Vec3 kPitchCentre = make_vec(150, 100, 0);

std::string bolt_circle(double off = 0.0) {
    const double d = kPitch + off;
    return kvtest::entities_drawing(
        {kvtest::circle("P", "0", 150, 100, kPitch), kvtest::circle("H", "0", 150 + 0.8 * d, 100 + 0.6 * d, 5)});
}

class CylinderPairs : public CompletionTest {
protected:
    ObjectRef pitch() { return arc_cylinder(arc_at(kPitchCentre, kPitch)); }
    // The one circle of radius 5.
    ObjectRef hole() {
        for (const auto& [i, v] : arcs_read_)
            if (std::fabs(v.radius1 - 5.0) < 1e-9) return arc_cylinder(record(i).object);
        ADD_FAILURE() << "no hole";
        return ObjectRef{};
    }
};

TEST_F(CylinderPairs, AHoleStaysOnItsPitchCircleWhenItsDiameterChanges) {
    load(bolt_circle());
    const ObjectRef centre = cylinder_centre_point(hole());
    ASSERT_EQ(member_count(centre), 0) << "a circle's centre stands on nothing before";
    dimension_constraint_count() = 0;
    EXPECT_EQ(constrain_cylinder_pairs(), 0);
    EXPECT_EQ(dimension_constraint_count(), 2) << "the centre on the circle, and the radial plane";
    ASSERT_EQ(member_count(centre), 3);
    EXPECT_EQ(get_member(2, centre).serial, pitch().serial);
    const ObjectRef radial = get_member(3, centre);
    ASSERT_EQ(object_type(radial), ModelType::PLANE);
    EXPECT_NEAR(plane_distance(radial, kPitchCentre), 0.0, 1e-9) << "the radial plane holds the axis";
    evaluate_and_save();
    // Radius 40: the hole moves out along its radius, keeping its size.
    EXPECT_EQ(change(cylinder_radius_value(pitch()), 40.0), 0);
    const CylinderRecord moved = stored_cylinder(hole());
    EXPECT_NEAR(moved.axis.point.x, 150 + 0.8 * 40, 1e-9);
    EXPECT_NEAR(moved.axis.point.y, 100 + 0.6 * 40, 1e-9);
    EXPECT_NEAR(moved.radius1, 5.0, 1e-9);
}

TEST_F(CylinderPairs, ACentreCountsAsOnTheCircleWithinTheLowerLengthTolerance) {
    struct Case {
        double off;  // in lower length tolerances
        int attached;
    };
    for (const Case c : {Case{0.5, 1}, Case{-0.5, 1}, Case{2.0, 0}, Case{-2.0, 0}}) {
        SCOPED_TRACE(c.off);
        TearDown();
        SetUp();
        const double lo = 1e-6;  // the fixture's LO_LENGTH_TOL
        load(bolt_circle(c.off * lo));
        ASSERT_EQ(geometry_tolerances().lo_length, lo);
        const ObjectRef centre = cylinder_centre_point(hole());
        dimension_constraint_count() = 0;
        constrain_cylinder_pairs();
        EXPECT_EQ(find_member(centre, pitch()) > 0 ? 1 : 0, c.attached);
        EXPECT_EQ(dimension_constraint_count(), 2 * c.attached);
    }
}

// Pairs left alone: the model is as it was and nothing is counted.
TEST_F(CylinderPairs, PairsThatAreLeftAlone) {
    struct Case {
        const char* what;
        std::function<void(ObjectRef pitch, ObjectRef hole)> arrange;
    };
    const Case cases[] = {
        {"a dimension measures between them",
         [](ObjectRef p, ObjectRef h) {
             const ObjectRef item = create_value_item(1, ValueRecord{});
             define_construction(item, VALUE_SURFACE_DISTANCE, {p, h});
         }},
        {"the hole is built concentric to another",
         [](ObjectRef, ObjectRef h) { set_object_construction(h, CYLINDER_CONCENTRIC); }},
        {"the pitch circle is built concentric to another",
         [](ObjectRef p, ObjectRef) { set_object_construction(p, CYLINDER_CONCENTRIC); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        load(bolt_circle());
        const ObjectRef centre = cylinder_centre_point(hole());
        c.arrange(pitch(), hole());
        dimension_constraint_count() = 0;
        EXPECT_EQ(constrain_cylinder_pairs(), 0);
        EXPECT_EQ(member_count(centre), 0);
        EXPECT_EQ(dimension_constraint_count(), 0);
    }
}

// Two circles on one centre point: no distance between them to test.
TEST_F(CylinderPairs, CirclesSharingTheirCentrePointAreSkipped) {
    load(kvtest::entities_drawing({kvtest::circle("A", "0", 150, 100, 30), kvtest::circle("B", "0", 150, 100, 5)}));
    const ObjectRef big = arc_cylinder(arc_at(kPitchCentre, 30));
    const ObjectRef small = arc_cylinder(arc_at(kPitchCentre, 5));
    ASSERT_EQ(cylinder_centre_point(big).serial, cylinder_centre_point(small).serial);
    dimension_constraint_count() = 0;
    constrain_cylinder_pairs();
    EXPECT_EQ(dimension_constraint_count(), 0);
    EXPECT_EQ(member_count(cylinder_centre_point(big)), 0);
}

// Equal radii with each centre on the other circle: only the first case
// applies, the second circle's centre goes onto the first.
TEST_F(CylinderPairs, WhenEachCentreLiesOnTheOtherTheSecondGoesOntoTheFirst) {
    load(kvtest::entities_drawing({kvtest::circle("A", "0", 150, 100, 20), kvtest::circle("B", "0", 170, 100, 20)}));
    const ObjectRef a = arc_cylinder(arc_at(kPitchCentre, 20));
    const ObjectRef b = arc_cylinder(arc_at(make_vec(170, 100, 0), 20));
    ASSERT_LT(a.serial, b.serial) << "registry order";
    constrain_cylinder_pairs();
    EXPECT_GT(find_member(cylinder_centre_point(b), a), 0);
    EXPECT_EQ(find_member(cylinder_centre_point(a), b), 0);
}

TEST_F(CylinderPairs, AUserBreakStopsTheWalk) {
    load(bolt_circle());
    set_breaks_allowed(1);
    set_abort_flag(1);
    dimension_constraint_count() = 0;
    EXPECT_EQ(constrain_cylinder_pairs(), 1);
    set_abort_flag(0);
    set_breaks_allowed(0);
    EXPECT_EQ(dimension_constraint_count(), 0);
    EXPECT_EQ(member_count(cylinder_centre_point(hole())), 0);
}

// The search by place makes the pairs the walk over every pair makes, with
// the gates passed as often, also when a break stops it part way: bolt
// circles with holes on them and holes just off them, circles about one
// centre, circles drawn twice, a circle whose centre lies on a far larger
// one, and a field of unrelated circles.
TEST_F(CylinderPairs, ThePlaceSearchMakesWhatEveryPairMakes) {
    kvtest::TempDir root("cylinder_pairs_root");
    host::set_root(root.path());
    std::vector<kvtest::Groups> circles;
    const double lo = 1e-6;  // the fixture's LO_LENGTH_TOL
    for (int k = 0; k < 2; ++k) {
        const double cx = 150 + 200 * k, cy = 100;
        circles.push_back(kvtest::circle("", "0", cx, cy, kPitch));
        for (int h = 0; h < 8; ++h) {
            const double a = h * std::numbers::pi / 4 + 0.1 * k;
            const double d = kPitch + (h % 4 == 3 ? 2.5 * lo : h % 4 == 2 ? 0.5 * lo : 0.0);
            circles.push_back(kvtest::circle("", "0", cx + d * std::cos(a), cy + d * std::sin(a), 3 + h % 3));
        }
    }
    for (int r = 1; r <= 12; ++r) circles.push_back(kvtest::circle("", "0", 600, 300, r));
    for (int i = 0; i < 3; ++i) circles.push_back(kvtest::circle("", "0", 700, 300, 7));
    circles.push_back(kvtest::circle("", "0", 100, 700, 900));
    circles.push_back(kvtest::circle("", "0", 1000, 700, 4));
    for (int i = 0; i < 36; ++i)
        circles.push_back(kvtest::circle("", "0", 50 + 37 * (i % 6), 400 + 29 * (i / 6), 2 + i % 5));
    const std::string dxf = kvtest::entities_drawing(circles);
    const auto run = [&](CylinderPairWalk walk, std::int32_t break_at_poll) {
        load_case(dxf);
        return kvtest::run_breaking_at(break_at_poll, [&] { return constrain_cylinder_pairs(walk); });
    };
    for (const std::int32_t poll : {0, 7, 20}) {
        SCOPED_TRACE(poll);
        const kvtest::WalkOutcome full = run(CylinderPairWalk::Full, poll);
        const kvtest::WalkOutcome near = run(CylinderPairWalk::ByPlace, poll);
        if (poll == 0) {
            EXPECT_EQ(full.result, 0);
            // Twelve holes on their circles (two of each eight stand off),
            // the centre and the radial plane each.
            EXPECT_EQ(full.relations, 2 * 12 + 2);
        } else {
            EXPECT_EQ(full.result, 1) << "the break stops the walk";
        }
        kvtest::expect_same_outcome(near, full);
    }
}

}  // namespace
}  // namespace kv::test
