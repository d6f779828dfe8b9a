// A two-bolt flange outline loaded by the module's own command (KVDATABASE
// in the in-process host): the flange is recognised, its own radius again
// leaves every curve where it was, and a new radius for one lug moves the
// other lug with it while the outline stays tangent to the lugs and the hub.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "commands/flags/command_layer_state.h"
#include "constraints/driver/dimension_constraints.h"
#include "foundation/geometry/plane_geometry.h"
#include "model/object_types.h"
#include "tests/support/commands/loaded_part.h"
#include "tests/support/constraints/feature_drawings.h"
#include "tests/support/dxf_builder.h"
#include "tests/support/model/value_change.h"

namespace kv {
namespace {

using kvtest::item_of;
using kvtest::records_of;
using kvtest::value_of;

class FlangeLoadTest : public kvtest::LoadedPartTest {};

double line_distance(const LineValue& l, Vec3 p) { return point_line_distance(p, l.point, l.direction); }

TEST_F(FlangeLoadTest, LugRadiiStayEqualAndTheOutlineTangent) {
    const double c45 = std::sqrt(0.5);
    // The hub's radius is not twice a lug's: then the plane through the
    // hub's centre that an outline line is held tangent from would lie one
    // lug radius from the lug's centre, opposite the line; the step of the
    // planes tangent to arcs would pair the two about the lug, and the lug
    // radius would follow the hub instead of its dimension.
    constexpr double kHub = 12;
    std::vector<kvtest::Groups> entities = kvtest::flange_drawing(kvtest::flange_at(100, kHub));
    // The radius of lug A.
    entities.push_back(
        kvtest::dimension(36, {{10, {60, 100}}, {11, {50, 120}}, {15, {60 - 5 * c45, 100 + 5 * c45}}}, {{40, "4"}}));
    run_drawing(kvtest::part_drawing(entities), {}, [] {
        EXPECT_EQ(constraint_step_results()[2], 1) << "one flange";
        const auto lines = records_of(EntityKind::LINE);
        const auto circles = records_of(EntityKind::CIRCLE);
        const auto dims = records_of(EntityKind::DIMENSION);
        ASSERT_EQ(lines.size(), 4u);
        ASSERT_EQ(circles.size(), 3u);
        ASSERT_EQ(dims.size(), 1u);
        const ObjectRef radius = item_of(dims[0]);
        ASSERT_NEAR(value_of(radius), 5.0, 1e-9);
        // The drawn radius drives: no relation made it follow another item.
        EXPECT_EQ(is_object_defined(radius), 0);

        // The same value again: every line where it was, no warning.
        std::vector<LineValue> was;
        for (const std::int32_t i : lines) was.push_back(eval_line(item_of(i)));
        EXPECT_EQ(test::change_value(radius, 5.0), 0);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const LineValue now = eval_line(item_of(lines[k]));
            EXPECT_LE(point_distance(now.point, was[k].point), 1e-9);
            EXPECT_LE(point_distance(vec_add(now.point, now.direction), vec_add(was[k].point, was[k].direction)), 1e-9);
        }

        // Lug A of radius 7: lug B follows, the hub keeps its radius, and every
        // outline line still touches the hub and its lug.
        EXPECT_EQ(test::change_value(radius, 7.0), 0);
        EXPECT_NEAR(eval_circle(item_of(circles[0])).radius1, 7.0, 1e-9);
        EXPECT_NEAR(eval_circle(item_of(circles[1])).radius1, 7.0, 1e-9);
        EXPECT_NEAR(eval_circle(item_of(circles[2])).radius1, kHub, 1e-9);
        for (const std::int32_t i : lines) {
            const LineValue l = eval_line(item_of(i));
            EXPECT_NEAR(line_distance(l, make_vec(100, 100, 0)), kHub, 1e-6);
            const double lug =
                std::min(line_distance(l, make_vec(60, 100, 0)), line_distance(l, make_vec(140, 100, 0)));
            EXPECT_NEAR(lug, 7.0, 1e-6);
        }
    });
}

}  // namespace
}  // namespace kv
