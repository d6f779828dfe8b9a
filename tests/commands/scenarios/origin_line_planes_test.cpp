// Origin-line planes on a loaded part: a right triangle whose slanted side
// runs from the part origin. A side plane that stands through one of its
// own line's end points with its normal kept is put through both end points,
// so that it turns with the line; a centre line and other planes are left
// alone. Regenerated unchanged every curve stays, and
// when the height grows the slanted side still joins the origin to the top.
#include <gtest/gtest.h>

#include <cmath>

#include "drawing/origin/origin_line_planes.h"
#include "drawing/pipeline/load_state.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/objects/plane_objects.h"
#include "model/value_tables.h"
#include "tests/support/commands/changed_part.h"

namespace kv {
namespace {

using kvtest::dimension;
using kvtest::in_centre_lines;
using kvtest::line;

// A triangle from the origin: base 40 along X, height 30 at x = 40, the
// slanted side back to the origin; a centre line across the base; base and
// height dimensioned.
std::vector<kvtest::Groups> triangle_from_origin() {
    return {line("B1", "0", 0, 0, 40, 0),
            line("B2", "0", 40, 0, 40, 30),
            line("B3", "0", 40, 30, 0, 0),
            in_centre_lines(line("B4", "0", 20, -5, 20, 5)),
            dimension(32, {{10, {40, -10}}, {11, {20, -10}}, {13, {0, 0}}, {14, {40, 0}}}, {{50, "0"}}),
            dimension(32, {{10, {50, 30}}, {11, {50, 15}}, {13, {40, 0}}, {14, {40, 30}}}, {{50, "90"}})};
}

ObjectRef side_plane_of(std::int32_t index) {
    ObjectRef a, b;
    get_end_members(entity_record(index)->object, &a, &b);
    return a.serial != load_pipeline_state().ucs_xy_plane.serial ? a : b;
}

using OriginLinePlanes = kvtest::ChangedPartTest;

TEST_F(OriginLinePlanes, ASidePlaneThroughItsOwnEndPointTurnsWithTheLine) {
    const std::string dxf = kvtest::drawing_with_centre_lines(triangle_from_origin());
    const Result r = play(dxf, 2, 45, [&] {
        const auto lines = kvtest::records_of(EntityKind::LINE);
        ASSERT_EQ(lines.size(), 4u);
        // The slanted side's plane through its end at the origin and the
        // centre line's plane through its own start; the base keeps its
        // definition.
        std::int32_t slanted_line = 0, base_line = 0, centre_line = 0;
        for (const std::int32_t i : lines) {
            LineValue v{};
            ObjectRef ref = entity_record(i)->object;
            ASSERT_EQ(get_line(&ref, &v), 1);
            if (entity_linetype_class(i) == 2)
                centre_line = i;
            else if (std::fabs(v.direction.x) > 1e-9 && std::fabs(v.direction.y) > 1e-9)
                slanted_line = i;
            else if (std::fabs(v.direction.y) <= 1e-9)
                base_line = i;
        }
        ASSERT_NE(slanted_line * base_line * centre_line, 0);
        ObjectRef p[2], q[2];
        ASSERT_EQ(line_defining_members(entity_record(slanted_line)->object, &p[0], &q[0]), 1);
        ASSERT_EQ(line_defining_members(entity_record(centre_line)->object, &p[1], &q[1]), 1);
        const ObjectRef slanted = side_plane_of(slanted_line);
        const ObjectRef base = side_plane_of(base_line);
        const ObjectRef centre = side_plane_of(centre_line);
        const std::int32_t base_code = object_construction(base);
        define_plane_through_point(slanted, q[0]);
        define_plane_through_point(centre, p[1]);
        EXPECT_EQ(constrain_origin_lines(), 1);
        EXPECT_EQ(object_construction(slanted), PLANE_TWO_POINTS);
        EXPECT_EQ(get_member(1, slanted).serial, p[0].serial);
        EXPECT_EQ(get_member(2, slanted).serial, q[0].serial);
        EXPECT_EQ(object_construction(centre), PLANE_THROUGH_POINT);
        EXPECT_EQ(object_construction(base), base_code);
        EXPECT_EQ(constrain_origin_lines(), 0);
    });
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
