// Free line planes through a corner of two lines that lies on a circle: the
// plane made to pass through the corner follows it when the lines move; the
// corners that are not on a cylinder, planes off the corner, planes already
// tied and lines that are no LINE left alone; the first corner in registry
// order taken.
#include "constraints/relations/line_end_on_cylinder.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "host/files/path_map.h"
#include "model/entity_table.h"
#include "tests/support/constraints/walk_outcome.h"
#include "tests/support/drawing/completion_fixture.h"
#include "tests/support/temp_dir.h"

namespace kv::test {
namespace {

using kvtest::line;

// A circle of radius 10 about (150,100) and two lines meeting at (160,100)
// on it; a third line, given, passing through that corner or near it.
std::string corner_on_circle(const kvtest::Groups& third) {
    return kvtest::entities_drawing({kvtest::circle("C", "0", 150, 100, 10), line("V", "0", 160, 100, 160, 140),
                                     line("H", "0", 160, 100, 200, 100), third});
}

class LineEndOnCylinder : public CompletionTest {
protected:
    // The corner made a meeting point of its three planes and the cylinder.
    ObjectRef corner_on_cylinder(Vec3 at, double radius_of_circle = 10) {
        const ObjectRef corner = find_point_near_marking(at);
        EXPECT_EQ(object_type(corner), ModelType::POINT);
        EXPECT_EQ(member_count(corner), 3);
        const ObjectRef cylinder = arc_cylinder(arc_at(make_vec(150, 100, 0), radius_of_circle));
        EXPECT_EQ(attach_point_to_surface(1, 0, corner, cylinder), 1);
        return corner;
    }
    static double distance_of(ObjectRef plane, Vec3 p) { return plane_distance(plane, p); }
};

// The diagonal's plane passes through the corner on the circle: tied to it,
// it follows the corner when the vertical line moves.
TEST_F(LineEndOnCylinder, AFreePlaneThroughTheCornerFollowsIt) {
    load(corner_on_circle(line("D", "0", 130, 70, 190, 130)));
    const ObjectRef diagonal = side_of(line_from(make_vec(130, 70, 0)));
    const ObjectRef vertical = side_of(line_from(make_vec(160, 100, 0)));
    const ObjectRef moves = dimension_plane_from_plane(vertical, plane_at(make_vec(0, 0, 0), X));
    ASSERT_EQ(object_type(moves), ModelType::DIMENSION);
    const ObjectRef corner = corner_on_cylinder(make_vec(160, 100, 0));
    evaluate_and_save();

    EXPECT_EQ(constrain_line_end_on_cylinder(), 1);
    EXPECT_EQ(object_construction(diagonal), PLANE_THROUGH_POINT);
    EXPECT_EQ(find_member(diagonal, corner), 1);
    evaluate_and_save();
    EXPECT_EQ(warning_count(), 0);
    EXPECT_EQ(constrain_line_end_on_cylinder(), 0) << "a second run finds nothing free";

    for (const double x : {170.0, 155.0}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(change(moves, x), 0);
        expect_near(make_vec(x, 100, 0), stored_point(corner));
        EXPECT_NEAR(distance_of(diagonal, stored_point(corner)), 0.0, 1e-9);
        const Vec3 n = stored_plane(diagonal).direction;
        EXPECT_NEAR(std::fabs(n.x), std::fabs(n.y), 1e-12) << "the plane keeps its direction";
    }
}

// Which planes are left alone: the count of planes tied, and whether the
// diagonal's plane is among them.
TEST_F(LineEndOnCylinder, OnlyFreeLinePlanesThroughACornerOnACylinderAreTied) {
    const double up = 1e-4;  // the fixture's UP_LENGTH_TOL
    struct Case {
        const char* what;
        kvtest::Groups third;
        bool on_cylinder;
        std::function<void(ObjectRef diagonal)> set_up;
        std::int32_t count;
    };
    const auto nothing = [](ObjectRef) {};
    const Case cases[] = {
        {"through the corner", line("D", "0", 130, 70, 190, 130), true, nothing, 1},
        {"half the tolerance off", line("D", "0", 130, 70 + 0.5 * up, 190, 130 + 0.5 * up), true, nothing, 1},
        {"twice the tolerance off", line("D", "0", 130, 70 + 2 * up, 190, 130 + 2 * up), true, nothing, 0},
        {"a corner on no cylinder", line("D", "0", 130, 70, 190, 130), false, nothing, 0},
        {"a plane already measured", line("D", "0", 130, 70, 190, 130), true,
         [](ObjectRef diagonal) {
             dimension_plane_from_plane(diagonal, plane_at(make_vec(0, 0, 0), vec_normalize(make_vec(-1, 1, 0))));
         },
         0},
        {"an XLINE", kvtest::infinite_line("XLINE", "D", "0", 130, 70, 1, 1), true, nothing, 0},
        {"a RAY", kvtest::infinite_line("RAY", "D", "0", 130, 70, 1, 1), true, nothing, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        CompletionTest::SetUp();
        load(corner_on_circle(c.third));
        ObjectRef diagonal;
        for (std::int32_t i = 1; i <= entity_count(); ++i) {
            const EntityRecord* r = entity_record(i);
            if (r->kind == EntityKind::LINE && point_distance(lines_read_[i].point, make_vec(130, 70, 0)) < 1e-3)
                diagonal = side_of(r->object);
        }
        if (c.on_cylinder) corner_on_cylinder(make_vec(160, 100, 0));
        if (diagonal.serial != 0) c.set_up(diagonal);
        evaluate_and_save();
        const std::int32_t construction = object_construction(diagonal);
        EXPECT_EQ(constrain_line_end_on_cylinder(), c.count);
        if (c.count == 0 && diagonal.serial != 0) {
            EXPECT_EQ(object_construction(diagonal), construction);
        }
    }
}

// The corner search by offset ties the planes the search over every corner
// ties: corners on circles in a row, each with a diagonal through it and a
// diagonal just off it (most normals met more than once, so the sorted
// offsets answer), lines of their own direction, and an XLINE through a
// corner.
TEST_F(LineEndOnCylinder, TheOffsetSearchTiesWhatTheFullSearchTies) {
    const double up = 1e-4;  // the fixture's UP_LENGTH_TOL
    std::vector<kvtest::Groups> entities;
    std::vector<Vec3> corners;
    for (int k = 0; k < 8; ++k) {
        const double cx = 150 + 60 * k, cy = 100 + 7 * (k % 3);
        const Vec3 corner = make_vec(cx + 10, cy, 0);
        corners.push_back(corner);
        entities.push_back(kvtest::circle("", "0", cx, cy, 10));
        entities.push_back(line("", "0", corner.x, cy, corner.x, cy + 40));
        entities.push_back(line("", "0", corner.x, cy, corner.x + 40, cy));
        // Through the corner at 45 degrees (every second row half the
        // tolerance off), or, every third row, at its own slope; and a
        // diagonal three tolerances off.
        const double slope = k % 3 == 2 ? 0.5 + 0.1 * k : 1.0;
        const double near = k % 2 == 1 ? 0.5 * up : 0.0;
        entities.push_back(line("", "0", corner.x - 20, cy - 20 * slope - near, corner.x + 25, cy + 25 * slope - near));
        entities.push_back(line("", "0", corner.x - 20, cy - 20 - 3 * up, corner.x + 25, cy + 25 - 3 * up));
    }
    entities.push_back(kvtest::infinite_line("XLINE", "", "0", corners[1].x - 5, corners[1].y - 5, 1, 1));
    const std::string dxf = kvtest::entities_drawing(entities);
    const auto run = [&](CornerSearch search) {
        load_case(dxf);
        for (int k = 0; k < 8; ++k) {
            const ObjectRef corner = find_point_near_marking(corners[static_cast<std::size_t>(k)]);
            const ObjectRef cylinder = arc_cylinder(arc_at(
                make_vec(corners[static_cast<std::size_t>(k)].x - 10, corners[static_cast<std::size_t>(k)].y, 0), 10));
            EXPECT_EQ(attach_point_to_surface(1, 0, corner, cylinder), 1);
        }
        evaluate_and_save();
        return kvtest::outcome_of(constrain_line_end_on_cylinder(search));
    };
    const kvtest::WalkOutcome full = run(CornerSearch::Full);
    const kvtest::WalkOutcome by_offset = run(CornerSearch::ByOffset);
    EXPECT_EQ(full.result, 8) << "a diagonal through each corner";
    EXPECT_EQ(by_offset.result, full.result);
    EXPECT_TRUE(by_offset.objects == full.objects) << "the planes tied differ";
}

// A window of offsets that holds a whole row or column of corners hands
// them out in list order, so the corner tied is the one the search over
// every corner ties, the lines' gates are passed as often, and a break stops
// both searches at the same line: corners on circles on a grid (rows from
// the top down), with lines far along each row, column and diagonal (their
// planes pass through every corner of it), diagonals through the corners
// and just off them, each plane of a diagonal tied to the corner of it met
// first, lines of a shallower slope whose normals differ by a rounding, and
// a field of short lines apart.
TEST_F(LineEndOnCylinder, AWindowOverARowOfCornersTiesWhatTheFullSearchTies) {
    kvtest::TempDir root("line_end_on_cylinder_root");
    host::set_root(root.path());
    const double up = 1e-4;  // the fixture's UP_LENGTH_TOL
    constexpr int kSide = 5;
    std::vector<kvtest::Groups> entities;
    std::vector<Vec3> corners;
    // Rows from the top down, so that the corner list does not follow the
    // offsets.
    for (int r = kSide - 1; r >= 0; --r) {
        for (int c = 0; c < kSide; ++c) {
            const double cx = 150 + 60 * c, cy = 100 + 60 * r;
            const Vec3 corner = make_vec(cx + 10, cy, 0);
            corners.push_back(corner);
            entities.push_back(kvtest::circle("", "0", cx, cy, 10));
            entities.push_back(line("", "0", corner.x, cy, corner.x, cy + 40));
            entities.push_back(line("", "0", corner.x, cy, corner.x + 30, cy));
            const double off = (r + c) % 3 == 0 ? 3 * up : (r + c) % 3 == 1 ? 0.5 * up : 0.0;
            entities.push_back(line("", "0", corner.x - 20, cy - 20 + off, corner.x + 15, cy + 15 + off));
            // At a third of a slope through the corner, from ends that do
            // not round alike, so that the normals of these planes differ in
            // their last digits.
            const double back = 7.1 + 0.3 * c, ahead = 5.3 + 0.7 * r;
            entities.push_back(line("", "0", corner.x - 3 * back, cy - back, corner.x + 3 * ahead, cy + ahead));
            // Short lines apart, so that breaks fall among the grid's lines.
            for (int f = 0; f < 12; ++f) {
                const double x = 1000 + 13 * f, y = -1000 + 11 * (r * kSide + c);
                entities.push_back(line("", "0", x, y, x + 8, y + 4));
            }
        }
    }
    for (int k = 0; k < kSide; ++k) {
        const double x = 160 + 60 * k, y = 100 + 60 * k;
        entities.push_back(line("", "0", x, -200 - 10 * k, x, -150 - 10 * k));  // below the column
        entities.push_back(line("", "0", 600 + 10 * k, y, 650 + 10 * k, y));    // right of the row
        entities.push_back(line("", "0", x + 0.5 * up, -400, x + 0.5 * up, -350));
        // On the diagonal through the corners of row k and column 0.
        entities.push_back(line("", "0", -100, y - 260 + 0.5 * up * (k % 2), -80, y - 240 + 0.5 * up * (k % 2)));
    }
    const std::string dxf = kvtest::entities_drawing(entities);
    const auto run = [&](CornerSearch search, std::int32_t break_at_poll) {
        load_case(dxf);
        for (const Vec3 corner : corners) {
            const ObjectRef point = find_point_near_marking(corner);
            const ObjectRef cylinder = arc_cylinder(arc_at(make_vec(corner.x - 10, corner.y, 0), 10));
            EXPECT_EQ(attach_point_to_surface(1, 0, point, cylinder), 1);
        }
        evaluate_and_save();
        const auto step = [&] { return constrain_line_end_on_cylinder(search); };
        return break_at_poll == 0 ? kvtest::run_counted(step) : kvtest::run_breaking_at(break_at_poll, step);
    };
    const kvtest::WalkOutcome whole = run(CornerSearch::Full, 0);
    EXPECT_GE(whole.result, kSide) << "a plane through the corners of each diagonal is tied";
    for (const std::int32_t poll : {0, 1, 2, 3}) {
        SCOPED_TRACE(poll);
        const kvtest::WalkOutcome full = poll == 0 ? whole : run(CornerSearch::Full, poll);
        if (poll != 0) {
            EXPECT_LT(full.result, whole.result) << "the break stops the step";
        }
        kvtest::expect_same_outcome(run(CornerSearch::ByOffset, poll), full);
    }
}

}  // namespace
}  // namespace kv::test
