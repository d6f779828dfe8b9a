// The model's layer hooks answered by the host interface layer against a
// real drawing: the off test and linetype of the layer tables, and the
// LAYER command that refuses a name that is no symbol name.
#include <gtest/gtest.h>

#include <string>

#include "ads.h"
#include "host/console/transcript.h"
#include "host/db/database.h"
#include "host/session/session.h"
#include "tests/support/dxf_builder.h"
#include "tests/support/model/model_fixture.h"

namespace kv::test {
namespace {

class LayerServicesTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        install_model_services();
        auto loaded = host::Database::load(kvtest::entities_drawing({kvtest::line("A1", "0", 0, 0, 1, 0)}));
        ASSERT_TRUE(loaded.db) << loaded.error;
        host::install_session();
        host::use_session_drawing(std::move(loaded.db));
        ASSERT_EQ(ads_command(RTSTR, "_.LAYER", RTSTR, "_NEW", RTSTR, "WALLS,OFFLAYER", RTSTR, "_OFF", RTSTR,
                              "OFFLAYER", RTSTR, "", RTNONE),
                  RTNORM);
        host::transcript_clear();
    }
};

TEST_F(LayerServicesTest, LayerTablesAnswerThroughTheHooks) {
    const EntityName line{{1, 1}};
    const std::int32_t index = add_entity(line);
    register_entity_layer(index, "OFFLAYER");
    register_entity_layer(add_entity(EntityName{{2, 1}}), "WALLS");
    ASSERT_EQ(layer_count(), 2);
    EXPECT_EQ(entity_table_state().layers[1].value, 0) << "OFFLAYER is off";
    EXPECT_EQ(entity_table_state().layers[2].value, 1);
    // A record takes its layer's linetype; a layer the drawing lacks gives none.
    const std::int32_t walls = add_entity(EntityName{{3, 1}});
    register_entity_linetype_from_list(walls, "WALLS");
    ASSERT_EQ(linetype_count(), 1);
    EXPECT_EQ(linetype_name_at(entity_record(walls)->linetype), "CONTINUOUS");
    register_entity_linetype_from_list(add_entity(EntityName{{4, 1}}), "NOPE");
    EXPECT_EQ(linetype_count(), 1);
}

TEST_F(LayerServicesTest, LayerCommandSendsOnlySymbolNames) {
    EXPECT_EQ(send_layer_command_to_host("_OFF", "X _ERASE _ALL"), RTERROR);
    EXPECT_TRUE(host::transcript().empty());
    EXPECT_EQ(send_layer_command_to_host("_OFF", "WALLS"), RTNORM);
    EXPECT_EQ(host::transcript().front(), R"(Command: _.LAYER "_OFF" "WALLS" "")");
    EXPECT_EQ(host_layer_services().layer_is_on("WALLS"), 0);
}

}  // namespace
}  // namespace kv::test
