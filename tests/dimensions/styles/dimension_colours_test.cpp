// The state colours of dimensions and the recolouring after a load, on
// small drawings: every entity on the colour layer of its state, the
// arrowheads of every dimension direction, a dimension updated with its own
// colour variables and arrow size.
#include "dimensions/styles/dimension_colours.h"

#include "dimensions/styles/dimension_variables.h"
#include "drawing/colours/colour_feedback.h"
#include "foundation/host_access/system_variables.h"
#include "foundation/host_layer/layers.h"
#include "model/load_services.h"
#include "model/object_registry.h"
#include "tests/support/drawing/write_fixture.h"

namespace kv::test {
namespace {

class DimensionColoursTest : public WriteTest {};

// After a load every entity stands on the colour layer of its state, one
// CHANGE per colour; an entity already in its colour is left where it is and
// a polycurve entity is erased.
TEST_F(DimensionColoursTest, AfterALoadEveryEntityShowsItsState) {
    kvtest::Groups centre_line = kvtest::line("1C", "0", 0, 5, 10, 5);
    centre_line.push_back({6, "CENTER"});
    kvtest::Groups green_circle = kvtest::circle("2B", "0", 20, 20, 2);
    green_circle.push_back({62, "3"});
    add_centerline_type("CENTER");
    const auto indices = load({kvtest::line("1A", "0", 0, 0, 10, 0), kvtest::line("1B", "0", 0, 2, 10, 2), centre_line,
                               kvtest::circle("2A", "0", 5, 5, 2), green_circle});
    ASSERT_EQ(indices.size(), 5u);
    change_marking_state().changed_count = 1;
    set_change_marked(record(indices[1]).object, 1);
    set_entity_kind(indices[3], EntityKind::POLYCURVE);
    host::transcript_clear();
    recolor_all_entities();
    EXPECT_EQ(change_commands(), 3) << "neutral, geometry and centre line";
    EXPECT_EQ(layer_of("1A"), "VUREZO_DOZAZ_3");
    EXPECT_EQ(layer_of("1B"), "VUREZO_DOZAZ_1");
    EXPECT_EQ(layer_of("1C"), "VUREZO_DOZAZ_6");
    EXPECT_TRUE(erased("2A"));
    EXPECT_EQ(layer_of("2B"), "0");
    clear_centerline_types();
}

TEST(DimensionArrows, EveryDirectionHasItsArrowheads) {
    struct Case {
        std::int32_t direction;
        const char *first, *second;
    };
    const Case cases[] = {{-1, ".", "."},   {0, ".", "."},       {1, ".", "_DOT"},
                          {2, "_DOT", "."}, {3, "_DOT", "_DOT"}, {4, ".", "."}};
    for (const Case& c : cases) {
        const char* first = nullptr;
        const char* second = nullptr;
        dimension_arrow_blocks(c.direction, &first, &second);
        EXPECT_STREQ(first, c.first) << c.direction;
        EXPECT_STREQ(second, c.second) << c.direction;
    }
}

// A dimension shows its state through its own colour variables: DIMCLRD,
// DIMCLRE and DIMCLRT, and in mode 0 one DIM command that updates it with
// its own arrow size and arrowheads; a dimension on a locked layer is left
// alone.
TEST_F(DimensionColoursTest, ADimensionIsUpdatedWithItsColoursAndArrowheads) {
    const auto indices = load({kvtest::line("1A", "0", 0, 0, 10, 0)});
    EntityRecord& r = record(indices[0]);
    set_entity_kind(indices[0], EntityKind::DIMENSION);
    r.dimension().direction = 2;
    ASSERT_TRUE(create_dimension_variables(indices[0]));
    set_dimvar_real(1, indices[0], 41, 0.25);
    host::transcript_clear();
    set_dimension_colors(1, indices[0], 5);
    EXPECT_EQ(ADS_tools_getvar_int("DIMCLRD"), 5);
    EXPECT_EQ(ADS_tools_getvar_int("DIMCLRE"), 5);
    EXPECT_EQ(ADS_tools_getvar_int("DIMCLRT"), 5);
    EXPECT_TRUE(commands().empty());
    set_dimension_colors(0, indices[0], 256);
    EXPECT_EQ(ADS_tools_getvar_int("DIMCLRD"), 256);
    ASSERT_EQ(commands().size(), 1u);
    const std::string line = commands()[0];
    EXPECT_EQ(line.rfind("_.DIM \"_DIMASZ\" 0.25", 0), 0u) << line;
    EXPECT_NE(line.find("\"_DIMBLK1\" \"_DOT\" \"_DIMBLK2\" \".\" \"_UPDATE\""), std::string::npos) << line;
    set_object_bit0(r.object, 1);
    host::transcript_clear();
    set_dimension_colors(0, indices[0], 3);
    EXPECT_EQ(ADS_tools_getvar_int("DIMCLRD"), 256);
    EXPECT_TRUE(commands().empty());
}

}  // namespace
}  // namespace kv::test
