// The part origin picked in a command, as the command layer holds it and as
// the model's part-origin position sees it once the module's services are
// installed.
#include "commands/flags/command_layer_state.h"

#include <gtest/gtest.h>

#include "commands/module_setup.h"
#include "host/session/session.h"
#include "model/load_services.h"

namespace kv::test {
namespace {

class PickedOriginTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::install_session();
        host::new_session_drawing();
        initialise_module_services();
        reset_module_state();
    }
    void TearDown() override { reset_module_state(); }
};

// Held only while the command notes a pick; the point is left alone
// otherwise, and the model falls back to the drawing's origin (none here).
TEST_F(PickedOriginTest, ModelSeesThePickOnlyWhileTheCommandHoldsIt) {
    CommandLayerState& s = command_layer_state();
    s.picked_origin = Vec3{3, 4, 0};
    Vec3 out{9, 9, 9};
    EXPECT_EQ(get_picked_origin(&out), 0);
    EXPECT_EQ(out.x, 9.0) << "no pick: the point is not touched";
    EXPECT_EQ(part_origin_position().x, 0.0);

    s.origin_picked = 1;
    ASSERT_EQ(get_picked_origin(&out), 1);
    EXPECT_EQ(out.y, 4.0);
    const Vec3 seen = part_origin_position();
    EXPECT_EQ(seen.x, 3.0);
    EXPECT_EQ(seen.y, 4.0);

    reset_module_state();
    EXPECT_EQ(part_origin_position().x, 0.0) << "a reset forgets the pick";
}

}  // namespace
}  // namespace kv::test
