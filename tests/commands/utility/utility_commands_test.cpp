// The utility handlers that need only the foundation: the settings switches
// (written only when they change), the developer lock with its prompt that
// is never echoed or kept, KVVER's home-directory line, and the help topics.
#include "commands/utility/utility_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "commands/utility/access_word.h"
#include "foundation/core/console_output.h"
#include "foundation/paths/search_paths.h"
#include "foundation/runtime/host_release.h"
#include "foundation/settings/settings.h"
#include "host/console/console.h"
#include "host/console/transcript.h"
#include "host/files/path_map.h"
#include "host/registry/registry_store.h"
#include "host_files.h"
#include "tests/support/foundation/module_home.h"
#include "tests/support/host/lisp_session.h"
#include "tests/support/temp_dir.h"

namespace kv {
namespace {

// Every test starts from a new session with the module home installed under its own temporary
// directory, and everything printed is collected in one string. The search-path, settings and
// host-release state is reset on both sides of a test, so nothing one test leaves there reaches
// the next.
class UtilityCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        kvtest::start_lisp_session();
        kvtest::install_module_home(root_.path());
        reset_search_paths();
        reset_settings_state();
        reset_host_release();
        // The sink holds a pointer to this fixture, so TearDown must replace it before the fixture
        // is destroyed.
        set_print_sink([this](std::string_view text) { printed_ += text; });
    }
    void TearDown() override {
        set_print_sink({});
        reset_settings_state();
        reset_search_paths();
        reset_host_release();
    }
    // A failed ASSERT in a helper returns from the helper only; the calling test is marked failed
    // but still runs on.
    static void write(const char* path, const std::string& bytes) {
        ASSERT_TRUE(kvtest::write_host_file(path, bytes)) << path;
    }
    static std::string read(const char* path) { return kvtest::read_host_file(path); }
    kvtest::TempDir root_;
    // Output is appended across calls, so a test that checks a later call clears this first.
    std::string printed_;
};

TEST_F(UtilityCommandsTest, SwitchCommandsWriteTheSettingsOnlyWhenTheSwitchChanges) {
    struct Case {
        int (*set_off)();
        int (*set_on)();
        const char* key;
        // Also picks the order of calls below: the switch that matches it runs first and must
        // change nothing.
        int start;  // the value the file gives
    };
    const Case cases[] = {{cmd_kvasgeo0, cmd_kvasgeo1, "ASSOC_FLAG", 1},
                          {cmd_kvasdim0, cmd_kvasdim1, "ASSOC_DIMS", 1},
                          {cmd_kvuser0, cmd_kvuser1, "USER_TEXT_FLAG", 0}};
    for (const Case& c : cases) {
        // A file the module did not write: any rewrite would show.
        const std::string mine =
            "KVSET 1\n// kept as typed\n" + std::string(c.key) + " " + std::to_string(c.start) + "\n";
        // Each pass overwrites the file, so no case depends on what the one before it left.
        write("C:\\KORA\\kvset.dat", mine);
        (c.start == 1 ? c.set_on : c.set_off)();
        EXPECT_EQ(read("C:\\KORA\\kvset.dat"), mine) << c.key;

        (c.start == 1 ? c.set_off : c.set_on)();
        const std::string changed = read("C:\\KORA\\kvset.dat");
        // The value flips between 0 and 1: ASSOC_FLAG starting at 1 must now read "ASSOC_FLAG 0",
        // USER_TEXT_FLAG starting at 0 must read "USER_TEXT_FLAG 1".
        EXPECT_NE(changed.find(std::string(c.key) + " " + std::to_string(1 - c.start) + "\n"), std::string::npos)
            << changed;
        EXPECT_NE(changed.find("// kept as typed\n"), std::string::npos) << changed;
        (c.start == 1 ? c.set_off : c.set_on)();
        // Repeating the same switch must leave the bytes of the first rewrite as they are.
        EXPECT_EQ(read("C:\\KORA\\kvset.dat"), changed) << c.key;
    }
}

TEST_F(UtilityCommandsTest, AccessWordMustMatchExactly) {
    write("C:\\KORA\\kvaccess.dat", "tester devel\n");
    // Either word of the file is accepted, but only whole and in the same case; a leading space, a
    // prefix or the two words run together all fail.
    const std::pair<const char*, int> cases[] = {{"tester", 1},  {"devel", 1}, {"testerx", 0}, {"Tester", 0},
                                                 {" tester", 0}, {"teste", 0}, {"", 0},        {"develtester", 0}};
    for (const auto& [typed, result] : cases) {
        // The check empties the string it is given, for right and wrong words alike, so each case
        // passes its own copy.
        std::string answer = typed;
        EXPECT_EQ(check_access_word(answer), result) << typed;
        EXPECT_TRUE(answer.empty()) << typed;  // wiped
    }
}

TEST_F(UtilityCommandsTest, PasswordIsNeitherEchoedNorKept) {
    write("C:\\KORA\\kvaccess.dat", "tester devel\n");
    // One line answers each of the three calls, in this order.
    host::console_add_script_lines({"tester", "wrongword", "ESC"});
    EXPECT_EQ(ask_access_word(), 1);
    EXPECT_EQ(ask_access_word(), 0);
    EXPECT_EQ(ask_access_word(), 0);  // cancelled
    const auto& t = host::transcript();
    // Compares whole transcript lines, so an answer echoed behind the prompt would lower the
    // count.
    EXPECT_EQ(std::count(t.begin(), t.end(), "Enter password: "), 3);
    for (const std::string& line : t) {
        EXPECT_EQ(line.find("tester"), std::string::npos) << line;
        EXPECT_EQ(line.find("wrongword"), std::string::npos) << line;
    }
}

TEST_F(UtilityCommandsTest, KverrorAsksTheLevelOnlyAfterTheRightWord) {
    write("C:\\KORA\\kvaccess.dat", "tester devel\n");
    // The refused "devels" uses up one line only. Had that call gone on to ask for the level, it
    // would have taken "devel" and left the second call without its word.
    host::console_add_script_lines({"devels", "devel", "2"});
    cmd_kverror();
    EXPECT_EQ(printed_, "");
    cmd_kverror();
    // The table still shows 0 although 2 is typed in this call; the new level is seen in the table
    // of the next call.
    EXPECT_NE(printed_.find("| KVERROR_LEVEL   0                      |\n"), std::string::npos) << printed_;
    printed_.clear();
    host::console_add_script_lines({"tester", "0"});
    cmd_kverror();
    EXPECT_NE(printed_.find("| KVERROR_LEVEL   2                      |\n"), std::string::npos) << printed_;
}

TEST_F(UtilityCommandsTest, KvverNamesTheHomeOrSaysItIsNotFound) {
    cmd_kvver();
    // Searched as one string, so the KORAPATH line must directly follow the ACAD line.
    EXPECT_NE(printed_.find("ACAD:C:\\ACAD\\SUPPORT\\;C:\\ACAD\\FONTS\\\nKORAPATH:C:\\KORA\n"), std::string::npos)
        << printed_;
    printed_.clear();
    // A host where nothing was installed.
    const kvtest::TempDir empty;
    // Root, registry and search paths are all replaced before the second call, so the home
    // installed by SetUp cannot be found through any of them.
    host::set_root(empty.path());
    host::reset_registry();
    reset_search_paths();
    cmd_kvver();
    EXPECT_NE(printed_.find("\nKORAPATH:Koravista path not found\n"), std::string::npos) << printed_;
}

TEST_F(UtilityCommandsTest, HelpCommandsOpenTheirTopics) {
    write("C:\\KORA\\koravix.hlp", "help");
    const std::pair<int (*)(), const char*> cases[] = {
        {cmd_kvcontent, "Help file \"C:\\KORA\\koravix.hlp\", topic \"\", command 3."},
        {cmd_kvsearch, "Help file \"C:\\KORA\\koravix.hlp\", topic \"\", command 261."},
        {cmd_kvhowhelp, "Help file \"C:\\KORA\\koravix.hlp\", topic \"\", command 4."},
        {cmd_kvtips, "Help file \"C:\\KORA\\koravix.hlp\", topic \"Tips_For_Effective_Use\", command 0."},
        {cmd_kvfreqq, "Help file \"C:\\KORA\\koravix.hlp\", topic \"Frequent_Questions\", command 0."},
        {cmd_kvsupport, "Help file \"C:\\KORA\\koravix.hlp\", topic \"Software_Support_Services\", command 0."},
        {cmd_kvtutor, "Help file \"C:\\KORA\\koravix.hlp\", topic \"Tutorial\", command 0."},
    };
    get_platform();
    for (const auto& [command, line] : cases) {
        // Without this, a line printed by an earlier command could satisfy the search.
        printed_.clear();
        command();
        // The line feeds on both sides make this match a whole line, not part of a longer one.
        EXPECT_NE(printed_.find(std::string("\n") + line + "\n"), std::string::npos) << printed_;
    }
}

}  // namespace
}  // namespace kv
