// KVDIM after running out of memory: the command starts again from its
// set-up once; a second shortage ends it with the memory message instead of
// starting it again without end.
#include "commands/loop/pick_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ads.h"
#include "commands/flags/command_layer_state.h"
#include "commands/module_setup.h"
#include "commands/pick/pick_candidates.h"
#include "foundation/core/memory.h"
#include "host/console/console.h"
#include "tests/support/foundation/module_home.h"
#include "tests/support/host/lisp_session.h"
#include "tests/support/temp_dir.h"

namespace kv {
namespace {

constexpr const char* kMemoryMessage = "Insufficient memory to complete editing:";

int times_printed(const std::string& text) {
    const auto& lines = host::transcript();
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

class PickLoopCommand : public ::testing::Test {
protected:
    void SetUp() override {
        kvtest::start_lisp_session();
        kvtest::install_module_home(root_.path());
        reset_module_state();
        initialise_module_services();
        kvtest::eval("(entmake '((0 . \"LINE\") (8 . \"0\") (10 0.0 0.0 0.0) (11 10.0 0.0 0.0)))");
    }
    void TearDown() override {
        mem_set_refusal({});
        mem_reset_failure();
        uninstall_module_services();
        reset_module_state();
    }
    kvtest::TempDir root_;
};

TEST_F(PickLoopCommand, RunningOutOfMemoryTwiceEndsTheCommand) {
    // Every entity record refused: each load of the selection runs out.
    mem_set_refusal([](SiteId site, std::size_t) { return site == 1009; });
    host::console_add_script_lines({"ALL", "", "ALL", "", "ALL", "", "ALL", "", "ALL", ""});
    EXPECT_EQ(cmd_kvdim(), RTNORM);
    // The load reports each shortage; the command adds its own at the end.
    EXPECT_EQ(times_printed(kMemoryMessage), 3);
    EXPECT_EQ(mem_failed(), 0);
    EXPECT_EQ(pick_state().kvdim_active, 0);
    EXPECT_EQ(command_layer_state().drawing_changed, 0);
}

}  // namespace
}  // namespace kv
