// Loading the model: what the command layer notes after the load pipeline
// answers, the recolouring of a built model only, the regeneration that the
// value-change flag narrows to the edited objects, and points given the
// drawing plane as their first member.
#include "commands/loading/model_loading.h"

#include <gtest/gtest.h>

#include <map>

#include "commands/flags/command_layer_state.h"
#include "commands/module_setup.h"
#include "commands/state.h"
#include "foundation/host_access/system_variables.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/services/drawing_services.h"
#include "tests/support/model/object_fixture.h"

namespace kv {
namespace {

std::int32_t g_mode = 99;
int g_pipeline_answer = 0;
ObjectRef g_xy_plane{};
std::map<std::int32_t, int> g_evaluations;

// The load pipeline as the test answers it.
int pipeline(std::int32_t mode) {
    g_mode = mode;
    return g_pipeline_answer;
}

class ModelLoadingTest : public test::ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        set_registry_current_model(1);
        reset_commands_state();
        g_mode = 99;
        g_evaluations.clear();
        // The recolouring of a built model gives each dimension record its
        // colour variables (BYLAYER): one dimension shows whether it ran.
        const std::int32_t dimension = add_entity(EntityName{{1, 1}});
        ASSERT_GT(dimension, 0);
        set_entity_kind(dimension, EntityKind::DIMENSION);
        drawing_services().ucs_xy_plane = [] { return g_xy_plane; };
    }
    void TearDown() override {
        reset_commands_state();
        uninstall_module_services();
        ObjectTest::TearDown();
    }
};

TEST_F(ModelLoadingTest, LoadNotesWhatThePipelineBuilt) {
    const struct {
        int answer;
        std::int32_t mode;
        std::int32_t built_before;
        int result;
        std::int32_t loaded;
        std::int32_t built;
        int recolours;
    } cases[] = {
        {1, 1, 0, 1, 1, 1, 1},   // KVDIM: a model, all of it to evaluate
        {1, -1, 1, 1, 1, 1, 1},  // the reload after a new origin
        {0, 0, 1, 0, 0, 0, 0},   // nothing built: the old model counts no more
        {-5002, 1, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const ObjectRef p = test::point_at(test::O);
        set_value_valid(p, 1);
        CommandLayerState& state = command_layer_state();
        state.model_built = c.built_before;
        state.model_loaded = 1;
        ADS_tools_setvar_int("DIMCLRD", 0);
        g_pipeline_answer = c.answer;
        EXPECT_EQ(load_model(c.mode, pipeline), c.result) << c.answer;
        EXPECT_EQ(g_mode, c.mode);
        EXPECT_EQ(state.model_loaded, c.loaded) << c.answer;
        EXPECT_EQ(state.model_built, c.built) << c.answer;
        EXPECT_EQ(ADS_tools_getvar_int("DIMCLRD") == 256 ? 1 : 0, c.recolours) << c.answer;
        EXPECT_EQ(is_value_valid(p), c.result == 1 ? 0 : 1) << c.answer;
    }
}

TEST_F(ModelLoadingTest, ValueChangeFlagNarrowsRegenerationToEditedObjects) {
    evaluators().point = [](ObjectRef ref) {
        ++g_evaluations[ref.serial];
        return Vec3{};
    };
    const ObjectRef plane_a = test::plane_at(test::O, test::X);
    const ObjectRef plane_b = test::plane_at(test::O, test::Y);
    ObjectRef edited = test::point_at(test::O);
    ObjectRef kept = test::point_at(test::O);
    const ObjectRef parents[] = {ObjectRef{}, plane_a, plane_b};
    ASSERT_EQ(set_object_definition(edited, -2008, 2, parents), 1);
    ASSERT_EQ(set_object_definition(kept, -2008, 2, parents), 1);
    init_model_objects();
    ASSERT_EQ(g_evaluations[edited.serial], 1);
    ASSERT_EQ(g_evaluations[kept.serial], 1);

    set_object_edited(edited, 1);
    set_in_value_change(1);
    init_model_objects();
    EXPECT_EQ(g_evaluations[edited.serial], 2);
    EXPECT_EQ(g_evaluations[kept.serial], 1);

    set_in_value_change(0);
    init_model_objects();
    EXPECT_EQ(g_evaluations[edited.serial], 3);
    EXPECT_EQ(g_evaluations[kept.serial], 2);
    EXPECT_EQ(command_layer_state().in_value_change, 0);
}

TEST_F(ModelLoadingTest, PointsWithAnEmptyFirstMemberTakeTheDrawingPlane) {
    EXPECT_EQ(points_prepared(), 1);  // before any load
    const ObjectRef plane_a = test::plane_at(test::O, test::X);
    const ObjectRef plane_b = test::plane_at(test::O, test::Y);
    g_xy_plane = test::plane_at(test::O, test::Z);
    ObjectRef open = test::point_at(test::O);
    ObjectRef full = test::point_at(test::O);
    ObjectRef single = test::point_at(test::O);
    const ObjectRef open_parents[] = {ObjectRef{}, ObjectRef{}, plane_b};
    const ObjectRef full_parents[] = {ObjectRef{}, plane_a, plane_b};
    const ObjectRef single_parents[] = {ObjectRef{}, ObjectRef{}};
    ASSERT_EQ(set_object_definition(open, -2008, 2, open_parents), 1);
    ASSERT_EQ(set_object_definition(full, -2008, 2, full_parents), 1);
    ASSERT_EQ(set_object_definition(single, -2008, 1, single_parents), 1);
    EXPECT_EQ(prepare_points(), 1);
    EXPECT_EQ(get_member(1, open).serial, g_xy_plane.serial);
    EXPECT_EQ(get_member(2, open).serial, plane_b.serial);
    EXPECT_EQ(get_member(1, full).serial, plane_a.serial);
    EXPECT_EQ(get_member(1, single).serial, 0);
    EXPECT_EQ(points_prepared(), 1);
    // Without a drawing plane of the load nothing is given.
    g_xy_plane = ObjectRef{};
    EXPECT_EQ(set_point_origin_members(), 0);
}

}  // namespace
}  // namespace kv
