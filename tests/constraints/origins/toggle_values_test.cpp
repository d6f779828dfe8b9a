// Linear dimensions that hang on origin angles drive them: two links
// dimensioned to their common end become a toggle, each angle computed
// from both lengths, its own first; a free origin angle under a dimension
// becomes a two-point value; angles already redefined or not made by the
// origin step are left alone.
#include "constraints/origins/toggle_values.h"

#include <cmath>
#include <tuple>
#include <vector>

#include "commands/flags/command_layer_state.h"
#include "constraints/origins/origin_angles.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/objects/plane_chains.h"
#include "model/objects/value_items.h"
#include "model/value_tables.h"
#include "tests/support/commands/loaded_part.h"
#include "tests/support/dxf_builder.h"
#include "tests/support/model/value_change.h"

namespace kv {
namespace {

using kvtest::dimension;
using kvtest::item_of;
using kvtest::line;
using kvtest::records_of;
using kvtest::value_of;

constexpr double kTol = 1e-6;

LineValue line_of(std::int32_t index) { return eval_line(entity_record(index)->object); }
Vec3 end_of(const LineValue& l) { return vec_add(l.point, l.direction); }

// The origin angle under a dimension: the item of the plane its first
// surface is turned from.
ObjectRef angle_under(std::int32_t dim) {
    return plane_dimension_value(follow_plane_chain(CHAIN_PARENT, entity_record(dim)->surface_1));
}

// Two links from (10,10) and (50,10) to a common end at (30,40), each
// dimensioned along itself from its own start to the common end.
std::string toggle() {
    const double off = 10.0 / 3.0;
    return kvtest::part_drawing({line("", "0", 10, 10, 30, 40), line("", "0", 50, 10, 30, 40),
                                 dimension(33, {{10, {5, 10 + off}}, {13, {10, 10}}, {14, {30, 40}}}),
                                 dimension(33, {{10, {55, 10 + off}}, {13, {50, 10}}, {14, {30, 40}}})});
}

class ToggleValues : public kvtest::LoadedPartTest {};

TEST_F(ToggleValues, TwoLinksToACommonEndBecomeAToggle) {
    run_drawing(toggle(), {}, [] {
        const auto lines = records_of(EntityKind::LINE);
        const auto dims = records_of(EntityKind::DIMENSION);
        ASSERT_EQ(lines.size(), 2u);
        ASSERT_EQ(dims.size(), 2u);
        const ObjectRef first = angle_under(dims[0]);
        const ObjectRef second = angle_under(dims[1]);
        ASSERT_EQ(get_dimension_value_tag(first), 15);
        ASSERT_EQ(get_dimension_value_tag(second), 15);
        const LineValue left = line_of(lines[0]);
        const LineValue right = line_of(lines[1]);
        // Each link turns about its own start: its first point stays where
        // it was drawn.
        EXPECT_LE(point_distance(left.point, make_vec(10, 10, 0)), kTol) << "the links load as drawn";
        EXPECT_LE(point_distance(end_of(left), make_vec(30, 40, 0)), kTol);
        EXPECT_LE(point_distance(right.point, make_vec(50, 10, 0)), kTol);

        EXPECT_EQ(constrain_toggle_pairs(), 1);
        const ObjectRef a = item_of(dims[0]);
        const ObjectRef b = item_of(dims[1]);
        for (const auto& [angle, own, other] : {std::tuple{first, a, b}, std::tuple{second, b, a}}) {
            ASSERT_EQ(object_construction(angle), VALUE_TOGGLE);
            EXPECT_EQ(get_member(1, angle).serial, own.serial) << "its own dimension first";
            EXPECT_EQ(get_member(2, angle).serial, other.serial);
        }
        EXPECT_EQ(get_member(3, first).serial, entity_record(dims[0])->dimension().point_1.serial);
        EXPECT_EQ(get_member(4, first).serial, entity_record(dims[1])->dimension().point_1.serial);
        EXPECT_EQ(constrain_origin_angle_dimensions(), 0) << "the toggle angles are taken";
    });
}

// A toggle drives its angles: evaluated unchanged the links stay as drawn
// (each link's angle keeps its sense, the two turning opposite ways), and a
// new length of one link moves the common end to where both lengths meet.
TEST_F(ToggleValues, ALinkOfANewLengthMovesTheCommonEnd) {
    const double off = 10.0 / 3.0;
    // Links of different lengths, so that no equal size ties them.
    const std::string drawing =
        kvtest::part_drawing({line("", "0", 10, 10, 30, 40), line("", "0", 60, 10, 30, 40),
                              dimension(33, {{10, {5, 10 + off}}, {13, {10, 10}}, {14, {30, 40}}}),
                              dimension(33, {{10, {65, 10 + off}}, {13, {60, 10}}, {14, {30, 40}}})});
    run_drawing(drawing, {}, [] {
        const auto lines = records_of(EntityKind::LINE);
        const auto dims = records_of(EntityKind::DIMENSION);
        ASSERT_EQ(constrain_toggle_pairs(), 1);
        const ObjectRef a = item_of(dims[0]);
        const ObjectRef b = item_of(dims[1]);
        const double b_length = value_of(b);
        struct Case {
            double a;
            Vec3 end;
        };
        // With P (10,10), Q (60,10), b = sqrt(1800): cos P = (a^2 + 50^2 - 1800) / (100 a).
        const double cos40 = (1600.0 + 2500.0 - 1800.0) / 4000.0;
        const Case cases[] = {{std::sqrt(1300.0), make_vec(30, 40, 0)},
                              {40.0, make_vec(10 + 40 * cos40, 10 + 40 * std::sqrt(1 - cos40 * cos40), 0)}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.a);
            ASSERT_EQ(test::change_value(a, c.a), 0);
            const LineValue left = line_of(lines[0]);
            const LineValue right = line_of(lines[1]);
            EXPECT_LE(point_distance(left.point, make_vec(10, 10, 0)), kTol);
            EXPECT_LE(point_distance(right.point, make_vec(60, 10, 0)), kTol);
            EXPECT_LE(point_distance(end_of(left), c.end), kTol);
            EXPECT_LE(point_distance(end_of(right), c.end), kTol);
            EXPECT_NEAR(value_of(b), b_length, kTol) << "the other length stays";
        }
    });
}

TEST_F(ToggleValues, AFreeOriginAngleUnderADimensionBecomesATwoPointValue) {
    run_drawing(toggle(), {}, [] {
        const auto dims = records_of(EntityKind::DIMENSION);
        const ObjectRef first = angle_under(dims[0]);
        EXPECT_EQ(constrain_origin_angle_dimensions(), 2);
        ASSERT_EQ(object_construction(first), VALUE_TWO_POINT_PLANE);
        EXPECT_EQ(get_member(1, first).serial, entity_record(dims[0])->dimension().point_1.serial);
        EXPECT_EQ(get_member(2, first).serial, entity_record(dims[0])->dimension().point_2.serial);
        EXPECT_EQ(constrain_origin_angle_dimensions(), 0) << "redefined angles are left alone";
        EXPECT_EQ(constrain_toggle_pairs(), 1) << "a toggle takes any origin angle";
    });
}

// Dimensions on planes that no origin angle turns: nothing is made, and a
// drawing with a single record has no pair.
TEST_F(ToggleValues, NothingWithoutOriginAngles) {
    struct Case {
        const char* what;
        std::vector<kvtest::Groups> entities;
    };
    const Case cases[] = {
        {"a plate dimensioned along its sides",
         {line("", "0", 10, 10, 60, 10), line("", "0", 60, 10, 60, 40), line("", "0", 60, 40, 10, 40),
          line("", "0", 10, 40, 10, 10), dimension(32, {{10, {60, 0}}, {13, {10, 10}}, {14, {60, 10}}}, {{50, "0"}}),
          dimension(32, {{10, {70, 40}}, {13, {60, 10}}, {14, {60, 40}}}, {{50, "90"}})}},
        {"a single line", {line("", "0", 10, 10, 60, 10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run_drawing(kvtest::part_drawing(c.entities), {}, [] {
            const std::int32_t objects = registry_used();
            EXPECT_EQ(constrain_toggle_pairs(), 0);
            EXPECT_EQ(constrain_origin_angle_dimensions(), 0);
            EXPECT_EQ(registry_used(), objects);
        });
    }
}

}  // namespace
}  // namespace kv
