// Centre-line ends on a loaded part: a slot of two half circles R10 joined
// by two lines, with a centre line across the lines and one along the slot
// through both arcs. Regenerated unchanged every curve stays where it was;
// when the radius grows the lines move apart and the centre lines keep
// their overshoot past the lines and their distance from the arc centres.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "annotations/centre_lines/centre_line_ends.h"
#include "model/members.h"
#include "model/objects/plane_chains.h"
#include "tests/support/commands/changed_part.h"

namespace kv {
namespace {

using kvtest::arc;
using kvtest::dimension;
using kvtest::in_centre_lines;
using kvtest::line;

constexpr double kDegree = std::numbers::pi / 180.0;

// The slot: half circles R10 about (30, 20) and (70, 20) joined by lines at
// y = 10 and y = 30; a centre line across both lines at x = 50, 5 past each,
// and one along the slot 5 past each arc. The centre distance and the right
// radius are dimensioned.
std::vector<kvtest::Groups> slot_with_centre_lines() {
    const double c = std::cos(45 * kDegree) * 10;
    return {line("A1", "0", 30, 10, 70, 10),
            line("A2", "0", 70, 30, 30, 30),
            arc("A3", "0", 70, 20, 10, -90, 90),
            arc("A4", "0", 30, 20, 10, 90, 270),
            in_centre_lines(line("A5", "0", 50, 5, 50, 35)),
            in_centre_lines(line("A6", "0", 15, 20, 85, 20)),
            dimension(32, {{10, {70, 45}}, {11, {50, 45}}, {13, {30, 20}}, {14, {70, 20}}}, {{50, "0"}}),
            dimension(36, {{10, {70, 20}}, {11, {85, 35}}, {15, {70 + c, 20 + c}}})};
}

using CentreLineEnds = kvtest::ChangedPartTest;

TEST_F(CentreLineEnds, EndsFollowTheLinesAndArcsTheyCross) {
    const std::string dxf = kvtest::drawing_with_centre_lines(slot_with_centre_lines());
    int tied_caps = 0;
    const Result r = play(dxf, 2, 12, [&] {
        // Both ends of both centre lines are offsets by a distance item.
        for (const std::int32_t i : kvtest::records_of(EntityKind::LINE)) {
            if (entity_linetype_class(i) != 2) continue;
            ObjectRef p1, p2;
            ASSERT_EQ(line_member_planes(entity_record(i)->object, &p1, &p2), 1);
            for (const ObjectRef cap : {p1, p2}) tied_caps += plane_dimension_value(cap).serial > 0 ? 1 : 0;
        }
    });
    EXPECT_EQ(tied_caps, 4);
    EXPECT_EQ(r.regeneration_warning, 0);
    EXPECT_EQ(r.change_warning, 0);
    if (!kvtest::ezdxf_reads(r.changed)) GTEST_SKIP() << "ezdxf is not available";
    expect_unchanged(dxf, r);
    const auto c = kvtest::saved_curves(r.changed);
    // The lines moved to y = 8 and y = 32; the centre line across them
    // still runs 5 past each.
    EXPECT_NEAR(c.at("A1").v[1], 8.0, 1e-9);
    EXPECT_NEAR(c.at("A2").v[1], 32.0, 1e-9);
    const auto& across = c.at("A5").v;
    EXPECT_NEAR(across[0], 50.0, 1e-9);
    EXPECT_NEAR(std::fmin(across[1], across[4]), 3.0, 1e-9);
    EXPECT_NEAR(std::fmax(across[1], across[4]), 37.0, 1e-9);
    // The centre line along the slot is tied to the planes through the arc
    // centres: its ends keep their distance 15 from the centres (the tie
    // that would make them follow the radius lies on the same offset chain
    // and is refused by the model).
    const auto& along = c.at("A6").v;
    EXPECT_NEAR(along[1], 20.0, 1e-9);
    EXPECT_NEAR(std::fmin(along[0], along[3]), 15.0, 1e-9);
    EXPECT_NEAR(std::fmax(along[0], along[3]), 85.0, 1e-9);
}

}  // namespace
}  // namespace kv
