// Dimension records for the text and value tests, without a host: the model
// as at module load with the display precision set, and helpers that add a
// dimension record with its dimension variables, give it text boxes and a
// value item.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "dimensions/styles/dimension_variables.h"
#include "dimensions/units/dimension_units.h"
#include "foundation/core/memory.h"
#include "foundation/settings/settings.h"
#include "model/entity_table.h"
#include "model/value_records.h"
#include "model/value_tables.h"
#include "tests/support/model/model_fixture.h"

namespace kv::test {

class DimensionRecordTest : public ::testing::Test {
protected:
    void SetUp() override { start(); }
    void TearDown() override {
        reset_dimension_variables();
        start_from_module_load();
    }
    static void start() {
        start_from_module_load();
        reset_dimension_variables();
        std::int32_t precision = 0;
        get_display_precision(&precision);
    }

    // A dimension record of the type with its dimension variables (DIMLFAC
    // 1, no texts) and the block release.
    static std::int32_t add_dimension(std::int32_t type = 0, std::int32_t release = 12) {
        const std::int32_t index = add_entity(EntityName{});
        EntityRecord* r = entity_record(index);
        set_entity_kind(index, EntityKind::DIMENSION);
        r->dimension().dimension_type = type;
        r->dimension().block_release = release;
        EXPECT_TRUE(create_dimension_variables(index));
        DimensionVariables* v = dimension_variables(index);
        v->DIMLFAC = 1.0;
        v->DIMPOST.reset();
        v->DIMAPOST.reset();
        return index;
    }
    static DimensionVariables& vars(std::int32_t index) { return *dimension_variables(index); }

    // count empty boxes, as the reader leaves one per text line.
    static void give_boxes(std::int32_t index, std::int32_t count) {
        EntityRecord* r = entity_record(index);
        mem_free(5012, r->text.text_boxes);
        r->text.text_boxes = static_cast<TextLineBox*>(mem_alloc(9912, sizeof(TextLineBox) * count));
        for (std::int32_t i = 0; i < count; ++i) r->text.text_boxes[i] = TextLineBox{};
        r->text.text_box_count = count;
    }

    // A value item of the kind holding the value, as the record's object.
    static ObjectRef give_value_item(std::int32_t index, double value, ValueKind kind = ValueKind::LINEAR) {
        ObjectRef item = make_object(ModelType::DIMENSION);
        const ValueRecord record = make_value_record(value, kind);
        EXPECT_EQ(add_dimension_value(&item, &record), 1);
        entity_record(index)->object = item;
        return item;
    }
    static ValueRecord value_of(ObjectRef item) {
        ValueRecord record;
        get_dimension_value(&item, &record);
        return record;
    }
};

}  // namespace kv::test
