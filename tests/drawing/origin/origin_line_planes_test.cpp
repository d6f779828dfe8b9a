// Origin-line planes on a loaded part: a right triangle whose slanted side
// runs from the part origin. The side's plane, which the point order put
// through the origin point alone, turns with the side once it passes through
// both of its end points: regenerated unchanged every curve stays, and when
// the height grows the slanted side still joins the origin to the top.
#include <gtest/gtest.h>

#include "drawing/origin/origin_line_planes.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/objects/plane_objects.h"
#include "tests/support/commands/changed_part.h"

namespace kv {
namespace {

using kvtest::dimension;
using kvtest::line;

// A triangle from the origin: base 40 along X, height 30 at x = 40, the
// slanted side back to the origin; base and height dimensioned.
std::vector<kvtest::Groups> triangle_from_origin() {
    return {line("B1", "0", 0, 0, 40, 0), line("B2", "0", 40, 0, 40, 30), line("B3", "0", 40, 30, 0, 0),
            dimension(32, {{10, {40, -10}}, {11, {20, -10}}, {13, {0, 0}}, {14, {40, 0}}}, {{50, "0"}}),
            dimension(32, {{10, {50, 30}}, {11, {50, 15}}, {13, {40, 0}}, {14, {40, 30}}}, {{50, "90"}})};
}

using OriginLinePlanes = kvtest::ChangedPartTest;

TEST_F(OriginLinePlanes, ASideFromTheOriginTurnsWithItsOtherEnd) {
    const std::string dxf = kvtest::part_drawing(triangle_from_origin());
    int two_point_sides = 0;
    const Result r = play(dxf, 2, 45, [&] {
        for (const std::int32_t i : kvtest::records_of(EntityKind::LINE)) {
            ObjectRef a, b;
            get_end_members(entity_record(i)->object, &a, &b);
            for (const ObjectRef m : {a, b}) two_point_sides += object_construction(m) == PLANE_TWO_POINTS ? 1 : 0;
        }
        // The step finds nothing more to do on a model it has done.
        EXPECT_EQ(constrain_origin_lines(), 0);
    });
    EXPECT_GE(two_point_sides, 1);
    EXPECT_EQ(r.regeneration_warning, 0);
    EXPECT_EQ(r.change_warning, 0);
    if (!kvtest::ezdxf_reads(r.changed)) GTEST_SKIP() << "ezdxf is not available";
    expect_unchanged(dxf, r);
    const auto c = kvtest::saved_curves(r.changed);
    EXPECT_NEAR(c.at("B2").v[4], 45.0, 1e-9);
    const auto& slanted = c.at("B3").v;
    EXPECT_NEAR(slanted[0], 40.0, 1e-9);
    EXPECT_NEAR(slanted[1], 45.0, 1e-9);
    EXPECT_NEAR(slanted[3], 0.0, 1e-9);
    EXPECT_NEAR(slanted[4], 0.0, 1e-9);
}

}  // namespace
}  // namespace kv
