// The clean-up of values that are not to scale on a plate loaded by the
// module's own load: the keyword Clean as one undo step (undone and redone as one), and the undo
// numbering after steps were undone or when nothing was cleaned.
#include "commands/cleanup/not_to_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/change/change_history.h"
#include "commands/pick/pick_candidates.h"
#include "commands/slides/undo_slides.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/value_tables.h"
#include "tests/support/commands/dimensioned_plate.h"
#include "tests/support/commands/loaded_part.h"
#include "tests/support/dxf_builder.h"

namespace kv {
namespace {

using kvtest::item_of;
using kvtest::records_of;
using kvtest::transcript_text;
using kvtest::value_of;

double right_side_x(const std::vector<std::int32_t>& lines) {
    return eval_line(entity_record(lines[1])->object).point.x;
}

// The item's current and saved value set to value, as a drawing drawn off
// its dimensions would load, and the entity marked not to dimension.
void load_off_scale(std::int32_t index, double value) {
    ObjectRef item = item_of(index);
    ValueRecord v{};
    get_dimension_value(&item, &v);
    v.value = v.secondary_value = value;
    set_dimension_value(&item, &v);
    set_saved_dimension_value(&item, &v);
    init_model_objects();
    set_entity_not_to_dim(0, index, 1);
}

class NotToScaleTest : public kvtest::LoadedPartTest {};

// Clean sets the width to what its dimension shows, as current and saved
// value, in one grouped history row of a new undo step.
TEST_F(NotToScaleTest, CleanIsOneUndoStep) {
    run_drawing(kvtest::part_drawing(kvtest::dimensioned_plate()), {}, [] {
        const auto lines = records_of(EntityKind::LINE);
        const auto dims = records_of(EntityKind::DIMENSION);
        ObjectRef width = item_of(dims[0]);
        const int d = eval_value(width).decimals;
        const double off = 50.0 + 0.4 * std::pow(10.0, -d);
        load_off_scale(dims[0], off);
        ASSERT_NEAR(right_side_x(lines), off, 1e-12);

        EXPECT_EQ(clean_up_values(), 1);
        EXPECT_NEAR(value_of(width), 50.0, 1e-12);
        ValueRecord saved{};
        get_saved_dimension_value(&width, &saved);
        EXPECT_NEAR(saved.value, 50.0, 1e-12);
        EXPECT_NEAR(right_side_x(lines), 50.0, 1e-12);
        EXPECT_FALSE(kvtest::marked_not_to_dimension(dims[0]));

        const ChangeHistory& h = change_history();
        ASSERT_EQ(h.count, 1);
        const ChangeRecord& row = h.rows[1];
        EXPECT_EQ(row.item.serial, width.serial);
        EXPECT_EQ(row.grouped, 1);
        EXPECT_EQ(row.value_count, 2);
        EXPECT_EQ(row.current, 2);
        EXPECT_EQ(row.undo_number, 1);
        EXPECT_NEAR(row.values[1].value, off, 1e-12);
        EXPECT_NEAR(row.values[2].value, 50.0, 1e-12);
        EXPECT_EQ(row.label.rfind("Cleaned", 0), 0u) << row.label;
        EXPECT_EQ(h.undo_count, 1);
        EXPECT_EQ(h.undo_position, 1);

        // The cleaned value is saved: an undo back to the loaded state no
        // longer goes behind it.
        EXPECT_EQ(step_history(-2), 1);
        EXPECT_EQ(h.count, 0);
        EXPECT_NEAR(right_side_x(lines), 50.0, 1e-12);
    });
    EXPECT_NE(transcript_text().find("Cleaned"), std::string::npos) << transcript_text();
}

// After three changes and two undos, a clean-up with nothing marked keeps
// both counters; one that cleans takes step 2 (the undo position + 1),
// drops the undone steps with their slides and makes its own slide.
TEST_F(NotToScaleTest, UndoNumberingAfterUndoneSteps) {
    run_drawing(kvtest::part_drawing(kvtest::dimensioned_plate()), {"60", "", "40", "", "70", ""}, [] {
        const auto dims = records_of(EntityKind::DIMENSION);
        const ObjectRef width = item_of(dims[0]);
        const ObjectRef height = item_of(dims[1]);
        ASSERT_EQ(change_in_kvdim(width), 1);
        ASSERT_EQ(change_in_kvdim(height), 1);
        ASSERT_EQ(change_in_kvdim(width), 1);
        ChangeHistory& h = change_history();
        ASSERT_EQ(h.undo_count, 3);
        ASSERT_EQ(step_history(-2), 1);
        ASSERT_EQ(step_history(-2), 1);
        ASSERT_EQ(h.count, 1);
        ASSERT_EQ(h.undo_position, 1);

        EXPECT_EQ(clean_up_values(), 0);
        EXPECT_EQ(h.undo_count, 3);
        EXPECT_EQ(h.undo_position, 1);

        for (std::int32_t n : {2, 3}) make_undo_slide(n);
        std::string path;
        ASSERT_EQ(undo_slide_path(3, path), 1) << path;
        set_entity_not_to_dim(0, dims[1], 1);
        EXPECT_EQ(clean_up_values(), 1);
        EXPECT_EQ(undo_slide_path(3, path), 0) << "the undone step's slide is dropped";
        EXPECT_EQ(undo_slide_path(2, path), 1) << "the clean-up's own slide";
        EXPECT_EQ(h.undo_count, 2);
        EXPECT_EQ(h.undo_position, 2);
        EXPECT_EQ(h.count, 2);
        EXPECT_EQ(h.rows_made, 2);
        EXPECT_EQ(h.rows[1].undo_number, 1);
        EXPECT_EQ(h.rows[2].item.serial, height.serial);
        EXPECT_EQ(h.rows[2].undo_number, 2);
        EXPECT_EQ(h.rows[2].grouped, 1);
        // One undo takes the whole clean-up step back.
        EXPECT_EQ(step_history(-2), 1);
        EXPECT_EQ(h.count, 1);
        EXPECT_EQ(h.undo_position, 1);
        pick_state().kvdim_active = 0;
    });
    EXPECT_NE(transcript_text().find("No objects to clean."), std::string::npos) << transcript_text();
}

}  // namespace
}  // namespace kv
