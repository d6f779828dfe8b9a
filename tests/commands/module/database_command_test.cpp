// KVDATABASE: nothing runs without the developer word; with it the
// selection is loaded, the model evaluated and shown, and the command ends
// without writing anything back.
#include "commands/module/database_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/flags/command_layer_state.h"
#include "commands/loading/model_loading.h"
#include "commands/module/dispatcher.h"
#include "commands/module_setup.h"
#include "commands/state.h"
#include "foundation/paths/search_paths.h"
#include "foundation/settings/settings.h"
#include "foundation/state.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/plane_objects.h"
#include "model/setup/install.h"
#include "model/setup/state.h"
#include "tests/support/foundation/module_home.h"
#include "tests/support/host/lisp_session.h"
#include "tests/support/temp_dir.h"

namespace kv {
namespace {

std::vector<std::string> g_calls;
ObjectRef g_plane{};

// A load pipeline that builds one plane of model 1.
int pipeline(std::int32_t mode) {
    g_calls.push_back("load " + std::to_string(mode));
    set_registry_current_model(1);
    create_model("part", 150);
    g_plane = create_plane(1, make_axis(Vec3{0, 0, 0}, Vec3{1, 0, 0}));
    // The dialog slot reads this flag back, and its longer text is recorded only if the flag is 1
    // when the dialog opens.
    set_value_valid(g_plane, 1);
    return 1;
}

// The model load of the command over that pipeline.
int load(std::int32_t mode) { return load_model(mode, pipeline); }

class DatabaseCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        kvtest::start_lisp_session();
        kvtest::install_module_home(root_.path());
        // State is reset from the search paths up to the commands before the services go in;
        // TearDown takes the services out first and then resets in the opposite order.
        reset_search_paths();
        reset_foundation_state();
        reset_model_state();
        reset_commands_state();
        install_model_services();
        // The list is global and outlives a test, so entries of an earlier test would break the
        // check for an empty one.
        g_calls.clear();
        // "testers" is refused although it begins with "tester", so a matching beginning is not
        // enough.
        ASSERT_TRUE(kvtest::write_host_file("C:\\KORA\\kvaccess.dat", "tester devel\n"));
        DatabaseCommandSlots& slots = database_command_slots();
        slots.draw_overlay = [] { g_calls.push_back("overlay"); };
        slots.database_dialog = [] {
            g_calls.push_back(is_value_valid(g_plane) == 1 ? "dialog on an evaluated model" : "dialog");
            return 0;
        };
        model_command_frame().end_model_command = [] {
            const CommandLayerState& s = command_layer_state();
            // The two numbers are joined without a space: mode 0 and unchanged give "end 00",
            // while a drawing still marked as changed would give "end 01". They are read as the
            // end step runs, so the command must have set both before it.
            g_calls.push_back("end " + std::to_string(s.write_back_mode) + std::to_string(s.drawing_changed));
        };
    }
    void TearDown() override {
        uninstall_module_services();
        reset_commands_state();
        reset_model_state();
        reset_foundation_state();
        reset_search_paths();
    }
    kvtest::TempDir root_;
};

TEST_F(DatabaseCommandTest, WrongWordEndsTheCommandSilently) {
    host::console_add_script_lines({"testers"});
    database_command(load);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(DatabaseCommandTest, LoadsEvaluatesAndEndsWithoutWritingBack) {
    host::console_add_script_lines({"devel"});
    // Starts at 1 so that the 0 expected below can only come from the command.
    command_layer_state().drawing_changed = 1;
    database_command(load);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"load 0", "overlay", "dialog on an evaluated model", "end 00"}));
    EXPECT_EQ(command_layer_state().write_back_mode, 0);
    EXPECT_EQ(command_layer_state().drawing_changed, 0);
    EXPECT_EQ(command_layer_state().model_built, 1);
}

}  // namespace
}  // namespace kv
