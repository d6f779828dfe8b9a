// The load step that marks not to dimension the curves whose model no
// longer matches the drawing, on a plate loaded by the module's own load.
#include "commands/loading/not_to_scale_marks.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/entity_table.h"
#include "tests/support/commands/dimensioned_plate.h"
#include "tests/support/commands/loaded_part.h"
#include "tests/support/dxf_builder.h"

namespace kv {
namespace {

using kvtest::records_of;

class NotToScaleMarksTest : public kvtest::LoadedPartTest {};

// A line end moved farther than LO_LENGTH_TOL from the end read marks the
// line; a move within the tolerance does not.
TEST_F(NotToScaleMarksTest, LoadStepMarksLinesThatMovedFromTheDrawing) {
    run_drawing(kvtest::part_drawing(kvtest::dimensioned_plate()), {}, [] {
        const auto lines = records_of(EntityKind::LINE);
        ASSERT_EQ(lines.size(), 4u);
        clean_set_dimensions_not_to_dim();
        for (std::int32_t i : lines) EXPECT_FALSE(kvtest::marked_not_to_dimension(i)) << "as drawn: " << i;
        ASSERT_NE(entity_record(lines[0])->point_block, nullptr);
        entity_record(lines[0])->point_block[2].x += 0.001;
        entity_record(lines[2])->point_block[1].y += 1e-7;
        clean_set_dimensions_not_to_dim();
        EXPECT_TRUE(kvtest::marked_not_to_dimension(lines[0]));
        EXPECT_FALSE(kvtest::marked_not_to_dimension(lines[1]));
        EXPECT_FALSE(kvtest::marked_not_to_dimension(lines[2])) << "within the tolerance";
    });
}

}  // namespace
}  // namespace kv
