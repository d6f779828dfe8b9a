// The value parts of a dimension record: the size kept in the record, the
// deviations kept as magnitudes in the dimension variables with the
// tolerance switches they turn on, and the switch to limits.
#include "dimensions/records/dimension_values.h"

#include "tests/support/dimensions/text_record_fixture.h"

namespace kv::test {
namespace {

using DimensionValues = DimensionRecordTest;

TEST_F(DimensionValues, EachPartIsStoredWhereItIsReadBack) {
    struct Case {
        std::int32_t which;
        double stored;
        double read;
        double dimtp;
        double dimtm;
        std::int32_t mode;
        std::int32_t dimtol;
    };
    const Case cases[] = {
        {0, -12.5, -12.5, 0.0, 0.0, TOL_NONE, 0},         // the size keeps its sign
        {1, 0.05, 0.05, 0.05, 0.0, TOL_DEVIATIONS, 1},    // upper deviation
        {-1, -0.02, 0.02, 0.0, 0.02, TOL_DEVIATIONS, 1},  // lower: its magnitude
        {1, 0.0, 0.0, 0.0, 0.0, TOL_DEVIATIONS, 0},       // 0 turns no tolerance on
        {2, 3.0, 0.0, 0.0, 0.0, TOL_NONE, 0},             // no such part
    };
    for (const Case& c : cases) {
        const std::int32_t index = add_dimension();
        store_dimension_value_part(index, c.which, c.stored);
        EXPECT_EQ(get_dimension_value_part(index, c.which), c.read) << "which " << c.which;
        EXPECT_EQ(vars(index).DIMTP, c.dimtp) << "which " << c.which;
        EXPECT_EQ(vars(index).DIMTM, c.dimtm) << "which " << c.which;
        EXPECT_EQ(entity_record(index)->dimension().tolerance_mode, c.mode) << "which " << c.which;
        EXPECT_EQ(vars(index).DIMTOL, c.dimtol) << "which " << c.which;
    }
}

TEST_F(DimensionValues, LimitsKeepTheToleranceSwitchOff) {
    const std::int32_t index = add_dimension();
    set_limits_mode(index);
    EXPECT_EQ(entity_record(index)->dimension().tolerance_mode, TOL_LIMITS);
    EXPECT_EQ(vars(index).DIMLIM, 1);
    EXPECT_EQ(vars(index).DIMTOL, 0);
    // A deviation stored under limits leaves DIMTOL off.
    store_dimension_value_part(index, 1, 0.1);
    EXPECT_EQ(vars(index).DIMTOL, 0);
    EXPECT_EQ(vars(index).DIMTP, 0.1);
}

TEST_F(DimensionValues, BadIndexAndMissingVariablesAreHarmless) {
    store_dimension_value_part(99, 0, 1.0);
    set_limits_mode(99);
    EXPECT_EQ(get_dimension_value_part(99, 0), 0.0);
    EXPECT_EQ(get_dimension_value_part(0, 1), 0.0);

    const std::int32_t bare = add_entity(EntityName{});
    set_entity_kind(bare, EntityKind::DIMENSION);
    store_dimension_value_part(bare, 1, 0.5);
    store_dimension_value_part(bare, 0, 7.0);
    set_limits_mode(bare);
    EXPECT_EQ(get_dimension_value_part(bare, 1), 0.0);
    EXPECT_EQ(get_dimension_value_part(bare, 0), 7.0);
    EXPECT_EQ(entity_record(bare)->dimension().tolerance_mode, TOL_LIMITS);
}

}  // namespace
}  // namespace kv::test
