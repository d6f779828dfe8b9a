// The command table and the dispatcher, driven through the host as a module
// is: the rows defined and removed, the editing bracket and end-of-command
// step around the model commands only, the argument list released through
// the host's guard, a code outside the table refused with a reset of the
// model state, and an unsupported release answering nothing.
#include "commands/module/dispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ads.h"
#include "commands/flags/command_layer_state.h"
#include "commands/module/command_table.h"
#include "commands/module_setup.h"
#include "foundation/editing/editing_bracket.h"
#include "foundation/host_layer/layers.h"
#include "foundation/runtime/host_release.h"
#include "host/app/kvhost_app.h"
#include "host/modules/applications.h"
#include "host/modules/module_loader.h"
#include "host/sysvars/sysvar_table.h"
#include "tests/support/commands/linked_module.h"
#include "tests/support/foundation/module_home.h"
#include "tests/support/host/lisp_session.h"
#include "tests/support/temp_dir.h"

namespace kv {
namespace {

std::vector<std::string>& frame_calls() {
    static std::vector<std::string> calls;
    return calls;
}

// The editing bracket is seen open by the step that runs inside it: the
// bracket has set its undo mark.
void note_open_bracket() {
    if (edit_bracket_state().mark_set == 1) frame_calls().push_back("open");
}

// Runs the command line with a centre-line type chosen; a command after
// which the list of chosen types is empty notes it.
void run_command(const char* line) {
    add_centerline_type("DASHED");
    host::run_command_prompt_line(line);
    if (clear_centerline_types() == 0) frame_calls().push_back("centre lines");
}

bool printed(const std::string& line) {
    const auto& t = host::transcript();
    return std::find(t.begin(), t.end(), line) != t.end();
}

class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        kvtest::start_lisp_session();
        kvtest::install_module_home(dir_.path());
        initialise_module_services();
        reset_module_state();
        reset_host_release();
        frame_calls().clear();
        model_command_frame() = {[] { frame_calls().push_back("end"); },
                                 [] {
                                     note_open_bracket();
                                     frame_calls().push_back("polylines");
                                 }};
        module_ = std::make_unique<kvtest::LinkedModule>();
        app_ = &module_->app();
    }
    void TearDown() override {
        module_.reset();
        uninstall_module_services();
        reset_module_state();
        reset_host_release();
    }
    int functions_of_module() const {
        const auto& fns = host::apps().functions;
        return static_cast<int>(
            std::count_if(fns.begin(), fns.end(), [&](const auto& f) { return f.second.owner == app_; }));
    }
    kvtest::TempDir dir_;
    std::unique_ptr<kvtest::LinkedModule> module_;
    host::Application* app_ = nullptr;
};

TEST_F(DispatcherTest, EveryRowIsDefinedUnderItsCodeAndRemovedAgain) {
    ASSERT_EQ(functions_of_module(), kCommandCount);
    for (int code = 0; code < kCommandCount; ++code) {
        std::string name = command_table()[static_cast<std::size_t>(code)].name;
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
        const auto it = host::apps().functions.find(name);
        ASSERT_NE(it, host::apps().functions.end()) << name;
        EXPECT_EQ(it->second.code, code) << name;
    }
    host::send_message(*app_, kUnloadAppMsg);
    EXPECT_EQ(functions_of_module(), 0);
}

TEST_F(DispatcherTest, ModelCommandsAloneAreBracketedAndEveryArgumentListIsReleasedOnce) {
    const int releases = host::host_owned_release_count();
    run_command("KVDATABASE");
    EXPECT_EQ(frame_calls(), (std::vector<std::string>{"open", "polylines", "end"}));
    // The handler ran: KVDATABASE asks for the developer word first, and the
    // end of the input refuses it.
    const auto& lines = host::transcript();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("Enter password:", 0) == 0; }));
    EXPECT_EQ(is_utility_command(), 0) << "the load reads the running command's kind";

    frame_calls().clear();
    run_command("KVLOAD");
    EXPECT_EQ(frame_calls(), std::vector<std::string>{"centre lines"});
    EXPECT_EQ(is_utility_command(), 1);
    EXPECT_EQ(host::host_owned_release_count(), releases);

    // Called from LISP with arguments: the host owns the list, and the
    // module's counted release of it reaches the host's guard and frees
    // nothing (the host releases it after the call).
    EXPECT_EQ(kvtest::eval("(c:kvload \"a\" 2 3.0)"), "");
    EXPECT_EQ(host::host_owned_release_count(), releases + 1);
}

TEST_F(DispatcherTest, CodeOutsideTheTableIsRefusedWithAFullReset) {
    for (short code : {short{55}, short{-1}}) {
        command_layer_state().drawing_changed = 1;
        command_layer_state().write_back_mode = 0;
        command_layer_state().model_loaded = 1;
        host::register_function(*app_, "C:KVBAD", code);
        host::transcript_clear();
        host::run_command_prompt_line("KVBAD");
        EXPECT_TRUE(printed("; error: Received nonexistent function code.")) << code;
        EXPECT_EQ(command_layer_state().drawing_changed, 0) << code;
        EXPECT_EQ(command_layer_state().write_back_mode, 1) << code;
        EXPECT_EQ(command_layer_state().model_loaded, 0) << code;
        EXPECT_TRUE(frame_calls().empty()) << code;
    }
}

TEST_F(DispatcherTest, DrawingLoadedAgainClearsTheModelLeftBefore) {
    command_layer_state().model_loaded = 1;
    command_layer_state().drawing_changed = 1;
    host::send_message(*app_, kLoadDwgMsg);
    EXPECT_EQ(command_layer_state().model_loaded, 0);
    EXPECT_EQ(command_layer_state().drawing_changed, 0);
    EXPECT_EQ(functions_of_module(), kCommandCount);
}

TEST_F(DispatcherTest, UnsupportedReleaseRunsNoHandler) {
    host::sysvar_put("ACADVER", host::VarValue::of_string("11.0"));
    host::transcript_clear();
    host::run_command_prompt_line("KVVER");
    EXPECT_TRUE(frame_calls().empty());
    const auto& t = host::transcript();
    EXPECT_TRUE(std::none_of(t.begin(), t.end(), [](const std::string& l) { return l.rfind("KORAPATH:", 0) == 0; }));
}

}  // namespace
}  // namespace kv
