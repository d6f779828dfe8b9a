// The built koravix module loaded by the host with (arxload ...): only its
// entry point is exported, it unlocks itself, defines its 55 commands, runs
// them from the command line, and takes every one of them away when it is
// unloaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "host/app/kvhost_app.h"
#include "host/console/console.h"
#include "host/modules/applications.h"
#include "host/modules/module_loader.h"
#include "tests/support/foundation/module_home.h"
#include "tests/support/host/lisp_session.h"
#include "tests/support/temp_dir.h"

namespace {

using kvtest::eval;

bool printed(const std::string& line) {
    const auto& t = host::transcript();
    return std::find(t.begin(), t.end(), line) != t.end();
}

// The dynamic symbols the file defines, as nm lists them.
std::set<std::string> exported_symbols(const std::string& file) {
    std::set<std::string> out;
    const std::string command = "nm -D --defined-only '" + file + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return out;
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
        std::istringstream words(line);
        std::string address, kind, name;
        if (words >> address >> kind >> name) out.insert(name);
    }
    return out;
}

class Koravix : public ::testing::Test {
protected:
    void SetUp() override {
        kvtest::start_lisp_session();
        kvtest::install_module_home(dir_.path());
    }
    void TearDown() override { host::unload_all_applications(); }
    int module_functions() const {
        const host::Application* app = host::find_application(KV_KORAVIX);
        const auto& fns = host::apps().functions;
        return static_cast<int>(
            std::count_if(fns.begin(), fns.end(), [&](const auto& f) { return f.second.owner == app; }));
    }
    kvtest::TempDir dir_;
};

TEST_F(Koravix, ExportsOnlyItsEntryPoint) {
    EXPECT_EQ(exported_symbols(KV_KORAVIX), std::set<std::string>{"acrxEntryPoint"});
}

TEST_F(Koravix, LoadsRunsItsCommandsAndUnloadsWithoutALeftover) {
    const std::string path = KV_KORAVIX;
    ASSERT_EQ(eval("(arxload \"" + path + "\")"), "\"" + path + "\"");
    EXPECT_EQ(host::module_log(), std::vector<std::string>{"unlock " + path});
    EXPECT_EQ(module_functions(), 55);

    host::run_command_prompt_line("KVVER");
    EXPECT_TRUE(printed("KORAPATH:C:\\KORA"));
    // Without the dialog file in its home the centre-line dialog finds no
    // rows and opens nothing.
    host::run_command_prompt_line("KVCEN");
    EXPECT_FALSE(printed("KVCEN is not available yet."));
    host::run_command_prompt_line("KVTIME");
    host::run_command_prompt_line("KVTIME");
    // The switch's new value, with no line end of its own.
    EXPECT_TRUE(printed("kvtime: <0> setCommand: KVTIME"));
    EXPECT_EQ(host::console_current_line(), "kvtime: <1> set");

    // A function code the table does not have.
    host::register_function(*host::find_application(path), "C:KVBAD", 55);
    host::run_command_prompt_line("KVBAD");
    EXPECT_TRUE(printed("; error: Received nonexistent function code."));

    // The module's own unload message takes every command of its table away.
    host::send_message(*host::find_application(path), kUnloadAppMsg);
    EXPECT_EQ(module_functions(), 1);
    EXPECT_EQ(host::apps().functions.count("C:KVBAD"), 1u);
    ASSERT_EQ(eval("(arxunload \"koravix\")"), "\"koravix\"");
    EXPECT_TRUE(host::loaded_applications().empty());
    host::transcript_clear();
    host::run_command_prompt_line("KVVER");
    EXPECT_TRUE(printed("Unknown command \"KVVER\"."));

    // Loaded again, it starts afresh.
    ASSERT_EQ(eval("(arxload \"" + path + "\")"), "\"" + path + "\"");
    EXPECT_EQ(module_functions(), 55);
}

}  // namespace
