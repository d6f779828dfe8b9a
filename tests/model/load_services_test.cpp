// Load services used by the model: breaks are allowed only inside
// run_with_breaks, a break stops the level computation where it is, the
// origin frame follows the UCS plane, and the part origin falls back to zero.
#include <gtest/gtest.h>

#include "foundation/core/run_flags.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/units/units.h"
#include "model/extents.h"
#include "tests/support/host_root.h"
#include "tests/support/model/model_fixture.h"

namespace kv::test {
namespace {

// Checks the services a load leans on, starting from a freshly reset model. Breaks, tolerances,
// object levels, origin frames and text frame lists are module state reached through accessor
// functions, so a test sets that state, calls a service and reads the state back. The teardown
// puts back the break query, the gates, the pending break, the permission and the abort flag,
// which the base reset does not name itself, and then lets the base reset the model.
class LoadServicesTest : public ModelTest {
protected:
    // The host the load calls keeps its files in the test's own folder.
    const kvtest::HostRoot root_;

    void TearDown() override {
        set_break_query(BreakQuery{});
        reset_break_gates();
        reset_user_break();
        set_breaks_allowed(0);
        set_abort_flag(0);
        ModelTest::TearDown();
    }
};

// Written by pipeline while it runs. The start value -1 is neither answer of breaks_allowed seen
// here, so a callback that did not run cannot pass for one that did.
std::int32_t allowed_inside = -1;
int pipeline(std::int32_t argument) {
    allowed_inside = breaks_allowed();
    return argument * 2;
}

TEST_F(LoadServicesTest, BreaksAreAllowedOnlyWhileTheLoadRuns) {
    // The argument 21 reaches the callback and its result 42 comes back unchanged. The 1 recorded
    // inside and the 0 read afterwards show that the permission ends with the call.
    EXPECT_EQ(run_with_breaks(21, pipeline), 42);
    EXPECT_EQ(allowed_inside, 1);
    EXPECT_EQ(breaks_allowed(), 0);
}

TEST_F(LoadServicesTest, TheLoadInitialisationStartsTheUnitsAndTheDrawingModel) {
    ASSERT_EQ(units_state().decimal_precision, 6) << "the precision the module starts with";
    // Must be set before the initialisation, which takes the geometry tolerance from it.
    active_tolerances().up_length = 2e-3;
    init_load_model();
    EXPECT_EQ(units_state().decimal_precision, 8);
    EXPECT_EQ(units_state().default_decimals, 8);
    EXPECT_EQ(geometry_tolerances().geometry_tolerance, 2e-3) << "loads compare with the upper tolerance";
    init_load_model();
    std::int32_t cursor = 0;
    ObjectRef model;
    ASSERT_EQ(next_object_of_type(ModelType::MODEL, &cursor, &model), 1);
    // The cursor goes on from the first hit, so a second model in a later slot would be found
    // here.
    EXPECT_EQ(next_object_of_type(ModelType::MODEL, &cursor, &model), 0)
        << "a second initialisation makes no second model";
}

TEST_F(LoadServicesTest, ABreakLeavesLevelsPartlyMeasured) {
    init_load_model();
    // Builds 401 planes, each after the first defined by the one before it, so the level of the
    // last depends on the whole chain.
    std::vector<ObjectRef> chain{make_object(ModelType::PLANE)};
    for (int i = 0; i < 400; ++i) {
        chain.push_back(make_object(ModelType::PLANE));
        define(chain.back(), -2006, {chain[chain.size() - 2]});
    }
    set_break_query(BreakQuery{[] { return 1; }, [] { return 0; }});
    set_breaks_allowed(1);
    reset_user_break();
    compute_object_levels();
    set_breaks_allowed(0);
    // The flag reads 1 although the walk was cut short, so it does not prove that each level was
    // measured. That is why the walks are reset before levels are computed again.
    EXPECT_EQ(level_state().levels_computed, 1);
    EXPECT_EQ(object_level(chain.front()), 1) << "unconstructed objects are set before any poll";
    EXPECT_EQ(object_level(chain.back()), 0) << "the break stopped the walk before the end";
    // Outside the load no break is honoured: a new computation finishes.
    reset_level_walks();
    compute_object_levels();
    EXPECT_EQ(object_level(chain.back()), 400);
}

TEST_F(LoadServicesTest, OriginFrameFollowsTheUcsPlane) {
    init_load_model();
    command_services().get_picked_origin = [](Vec3* p) {
        *p = Vec3{5, 6, 0};
        return 1;
    };
    set_origin_frame(make_object(ModelType::POINT));
    EXPECT_EQ(extents_active(), 0) << "only a PLANE sets the frames";
    set_origin_frame(object_ref_of_serial(4));  // the XY reference plane
    ASSERT_EQ(extents_active(), 1);
    // The frames start at the picked origin (5, 6, 0), with u along x and v along y of the XY
    // plane.
    EXPECT_EQ(extent_frames().u.point.x, 5);
    EXPECT_EQ(extent_frames().u.direction.x, 1);
    EXPECT_EQ(extent_frames().v.direction.y, 1);
    reset_object_registry();
    EXPECT_EQ(extents_active(), 0) << "a registry reset switches the prefilter off";
    uninstall_model_services();
    const Vec3 none = part_origin_position();
    EXPECT_EQ(none.x, 0.0);
}

TEST_F(LoadServicesTest, FreeTextFramesReleasesBothLists) {
    // The four values differ in size (4 frames, 1 direction, 3 for both counters), so each has to
    // be cleared on its own account.
    text_frame_state().frames.resize(4);
    text_frame_state().directions.push_back(Vec3{1, 0, 0});
    text_frame_state().count = text_frame_state().capacity = 3;
    free_text_frames();
    EXPECT_TRUE(text_frame_state().frames.empty());
    EXPECT_TRUE(text_frame_state().directions.empty());
    EXPECT_EQ(text_frame_state().count, 0);
    EXPECT_EQ(text_frame_state().capacity, 0);
}

}  // namespace
}  // namespace kv::test
