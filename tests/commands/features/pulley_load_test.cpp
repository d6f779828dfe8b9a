// A belt over two pulleys loaded by the module's own command (KVDATABASE in
// the in-process host), a radius dimension on the small pulley: the belt
// drive is recognised, the same radius again leaves every line where it
// was, and radius 12 keeps both belts on both pulleys with the belt angle
// recomputed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "commands/flags/command_layer_state.h"
#include "constraints/driver/dimension_constraints.h"
#include "foundation/geometry/plane_geometry.h"
#include "tests/support/commands/loaded_part.h"
#include "tests/support/constraints/feature_drawings.h"
#include "tests/support/dxf_builder.h"
#include "tests/support/model/value_change.h"

namespace kv {
namespace {

using kvtest::item_of;
using kvtest::records_of;
using kvtest::value_of;

class PulleyLoadTest : public kvtest::LoadedPartTest {};

double line_distance(const LineValue& l, Vec3 p) { return point_line_distance(p, l.point, l.direction); }

TEST_F(PulleyLoadTest, TheBeltStaysTangentAndItsAngleFollows) {
    const double c45 = std::sqrt(0.5);
    std::vector<kvtest::Groups> entities = kvtest::belt_drive(kvtest::kSmallPulley, kvtest::kLargePulley);
    entities.push_back(
        kvtest::dimension(36, {{10, {100, 100}}, {11, {80, 80}}, {15, {100 - 10 * c45, 100 - 10 * c45}}}, {{40, "4"}}));
    run_drawing(kvtest::part_drawing(entities), {}, [] {
        EXPECT_EQ(constraint_step_results()[3], 1) << "one pulley";
        const auto lines = records_of(EntityKind::LINE);
        const auto dims = records_of(EntityKind::DIMENSION);
        ASSERT_EQ(lines.size(), 6u);
        ASSERT_EQ(dims.size(), 1u);
        const ObjectRef radius = item_of(dims[0]);
        ASSERT_NEAR(value_of(radius), 10.0, 1e-9);

        std::vector<LineValue> was;
        for (const std::int32_t i : lines) was.push_back(eval_line(item_of(i)));
        EXPECT_EQ(test::change_value(radius, 10.0), 0);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const LineValue now = eval_line(item_of(lines[k]));
            EXPECT_LE(point_distance(now.point, was[k].point), 1e-9);
            EXPECT_LE(point_distance(vec_add(now.point, now.direction), vec_add(was[k].point, was[k].direction)), 1e-9);
        }

        EXPECT_EQ(test::change_value(radius, 12.0), 0);
        // The belt lines are the first of each group of three.
        for (const std::size_t k : {0u, 3u}) {
            const LineValue belt = eval_line(item_of(lines[k]));
            EXPECT_NEAR(line_distance(belt, make_vec(100, 100, 0)), 12.0, 1e-6);
            EXPECT_NEAR(line_distance(belt, make_vec(150, 100, 0)), 20.0, 1e-6);
        }
        const auto angles = kvtest::items_tagged(14);
        ASSERT_EQ(angles.size(), 2u);
        const double alpha = std::asin(8.0 / 50.0) * kDegreesPerRadian;
        for (const ObjectRef a : angles) EXPECT_NEAR(kvtest::belt_angle(a), alpha, 1e-6);
    });
}

}  // namespace
}  // namespace kv
