// The setting prompts answered from script lines through the host: the
// accepted values and asking again after a refusal, a cancel that writes
// nothing, the length tolerances' limits, the two menus, the resets, the
// listings and the access prompt.
#include "foundation/settings/setting_prompts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/colours/colours.h"
#include "foundation/core/run_flags.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/host_layer/layers.h"
#include "foundation/messages/messages.h"
#include "foundation/paths/search_paths.h"
#include "foundation/runtime/options_timing.h"
#include "foundation/settings/setting_services.h"
#include "foundation/settings/settings.h"
#include "foundation/state.h"
#include "foundation/units/units.h"
#include "host/console/console.h"
#include "host/console/transcript.h"
#include "host_files.h"
#include "tests/support/foundation/module_file_state.h"
#include "tests/support/foundation/module_home.h"
#include "tests/support/temp_dir.h"

namespace kv {
namespace {

// Feeds scripted answers to prompt_setting and checks what it leaves behind: the active settings,
// the settings file, the status and changed flags, and the host's transcript. answers queues the
// lines, a prompt takes them one by one until it accepts or is cancelled, and an accepted setting
// is written to the file at once. Several tests then wipe the state and read the file again, which
// proves that the value was stored and not just held in memory. Settings, console and services are
// global, so SetUp builds them afresh and TearDown clears them away.
constexpr const char* kFile = "C:\\KORA\\kvset.dat";
// The colour file, which the colour reset writes again; the tests leave a
// mark in it to see whether it was.
constexpr const char* kColourFile = "C:\\KORA\\kvcolor.dat";
// A rewrite of the colour file replaces this text, so comparing the contents is enough to tell
// whether the colours were reset.
constexpr const char* kColoursUntouched = "not written\n";

// The choices made in the commands menu, in order. It lives outside the fixture because the
// service callback captures nothing, so SetUp has to empty it.
std::vector<int> g_commands_run;

class SettingPrompts : public ::testing::Test {
protected:
    void SetUp() override {
        kvtest::install_module_home(root_.path());
        reset_all();
        host::console_reset();
        host::console_set_batch(true);
        host::transcript_clear();
        g_commands_run.clear();
        // Stands in for the real command runner: it records the choice and answers 1, and no
        // command runs.
        setting_services().run_command = [](int choice) {
            g_commands_run.push_back(choice);
            return 1;
        };
    }
    void TearDown() override {
        reset_all();
        uninstall_foundation_services();
        host::console_reset();
        host::transcript_clear();
    }
    // Called both before and after a test, so that neither an earlier test's settings nor its
    // error level can reach the next one.
    static void reset_all() {
        kvtest::reset_module_file_state();
        set_kverror_level(0);
    }
    static void answers(std::vector<std::string> lines) { host::console_add_script_lines(std::move(lines)); }
    // A failed ASSERT leaves only this helper: the test is marked as failed, but the caller
    // carries on with the next statement.
    static void write_file(const std::string& bytes) { ASSERT_TRUE(kvtest::write_host_file(kFile, bytes)); }
    static std::string read_file() { return kvtest::read_host_file(kFile); }
    static bool file_exists() { return host_exists(kFile) == 1; }
    static std::string transcript() {
        std::string out;
        for (const auto& line : host::transcript()) out += line + "\n";
        return out;
    }
    // Counts the transcript lines that contain the text, so a line with the text in it twice still
    // adds one.
    static int count(const std::string& text) {
        int n = 0;
        for (const auto& line : host::transcript()) n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    static const SettingsState& state() { return settings_state(); }

    kvtest::TempDir root_{"SettingPrompts"};
};

TEST_F(SettingPrompts, SwitchesTakeOnlyZeroOrOne) {
    struct Case {
        int id;
        const char* prompt;
        // Points to the switch that the prompt must change, which lets one loop check a different
        // field in each case.
        std::int32_t SettingSwitches::*field;
        std::int32_t before;
    };
    const Case cases[] = {
        {1, "New value for KVASGEO <1>: ", &SettingSwitches::assoc_flag, 1},
        {2, "New value for KVASDIM <1>: ", &SettingSwitches::assoc_dims, 1},
        {3, "New value for KVBLOCK <1>: ", &SettingSwitches::block_flag, 1},
        {4, "New value for KVPOLY <1>: ", &SettingSwitches::polyl_flag, 1},
        {5, "New value for KVUSR <0>: ", &SettingSwitches::user_text_flag, 0},
        {102, "New value for KVDVARS <0>: ", &SettingSwitches::use_autocad_variables, 0},
    };
    for (const auto& c : cases) {
        // Without this the prompt would start from the file that the previous case wrote.
        host_remove(kFile);
        host::transcript_clear();
        // The opposite of the starting value, so an untouched switch cannot pass for an accepted
        // answer.
        const std::string after = c.before == 1 ? "0" : "1";
        // Both 2 and -1 are refused and the third answer is taken, which makes three prompts and
        // two refusals.
        answers({"2", "-1", after});
        prompt_setting(c.id);
        EXPECT_EQ(state().active.switches.*(c.field), std::stoi(after)) << c.id;
        EXPECT_EQ(state().prompt_status, 0) << c.id;
        EXPECT_EQ(state().changed, 1) << c.id;
        EXPECT_EQ(count(c.prompt), 3) << c.id << "\n" << transcript();
        EXPECT_EQ(count("Requires 0 or 1 only."), 2) << c.id;
        // The file holds the new value, and reads back to it.
        reset_settings_state();
        read_settings_file();
        EXPECT_EQ(state().active.switches.*(c.field), std::stoi(after)) << c.id;
    }
}

TEST_F(SettingPrompts, RefusalIsFramedByLineFeeds) {
    answers({"7", "1"});
    prompt_setting(1);
    const auto& lines = host::transcript();
    // This must be an ASSERT, because the lines below index up to element 3 and would run past the
    // end of a shorter transcript.
    ASSERT_GE(lines.size(), 4u) << transcript();
    EXPECT_EQ(lines[0], "New value for KVASGEO <1>: 7");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "Requires 0 or 1 only.");
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the line whatever answer follows it.
    EXPECT_EQ(lines[3].rfind("New value for KVASGEO <1>: ", 0), 0u);
}

TEST_F(SettingPrompts, CancelOrEmptyAnswerChangesAndWritesNothing) {
    struct Case {
        int id;
        const char* answer;
        // A cancel gives 1 and an empty answer gives 2, so a caller can tell them apart; an
        // accepted answer gives 0.
        int status;
    };
    const Case cases[] = {{1, "ESC", 1}, {1, "", 2}, {9, "ESC", 1}, {9, "", 2}, {271, "ESC", 1}, {6, "", 2}};
    for (const auto& c : cases) {
        host_remove(kFile);
        answers({c.answer});
        prompt_setting(c.id);
        EXPECT_EQ(state().prompt_status, c.status) << c.id << " " << c.answer;
        EXPECT_EQ(state().changed, 0) << c.id;
        // The file was removed before the prompt, so finding none now shows that nothing was
        // written, not even the defaults.
        EXPECT_FALSE(file_exists()) << c.id << " " << c.answer;
        EXPECT_EQ(state().active.switches.assoc_flag, 1);
        EXPECT_DOUBLE_EQ(geometry_tolerances().up_length, 1e-6);
    }
}

TEST_F(SettingPrompts, RealsRefuseNegativesAndKeepTheirLimits) {
    struct Case {
        const char* file;  // kvset.dat before the prompt
        int id;
        std::vector<std::string> answers;
        // Expected afterwards: the lower and upper length tolerances, the angle in degrees and the
        // drafting scale.
        double lo, up, angle, scale;
        int refusals;
    };
    // Only the upper tolerance is given, so the lower one stays at its default of 1e-6.
    const char* tight = "KVSET 1\nUP_LENGTH_TOL 0.001\n";
    // Zero is accepted by ids 9, 10 and 11 but works differently in each: the upper tolerance
    // comes down to 1e-6, level with the lower one, the angle keeps its 1.0, and the scale really
    // becomes 0. For id -9 an answer of 1e-12 is raised to 1e-8, while 0.0001 is taken as given.
    const Case cases[] = {
        {tight, 9, {"-0.5", "0.002"}, 1e-6, 0.002, 1.0, 1.0, 1},
        {tight, 9, {"0"}, 1e-6, 1e-6, 1.0, 1.0, 0},
        {tight, -9, {"1e-12"}, 1e-8, 0.001, 1.0, 1.0, 0},
        {tight, -9, {"0.0001"}, 1e-4, 0.001, 1.0, 1.0, 0},
        {tight, 10, {"0"}, 1e-6, 0.001, 1.0, 1.0, 0},
        {tight, 10, {"-3", "2.5"}, 1e-6, 0.001, 2.5, 1.0, 1},
        {tight, 11, {"0"}, 1e-6, 0.001, 1.0, 0.0, 0},
        {tight, 11, {"4"}, 1e-6, 0.001, 1.0, 4.0, 0},
    };
    for (const auto& c : cases) {
        reset_settings_state();  // the lower tolerance outlives a file without it
        write_file(c.file);
        host::transcript_clear();
        answers(c.answers);
        prompt_setting(c.id);
        const std::string what = std::to_string(c.id) + " " + c.answers.back();
        const GeometryTolerances& tol = geometry_tolerances();
        EXPECT_DOUBLE_EQ(tol.lo_length, c.lo) << what;
        EXPECT_DOUBLE_EQ(tol.up_length, c.up) << what;
        EXPECT_DOUBLE_EQ(state().active.angle_tol, c.angle) << what;
        // The sine is kept beside the angle and must follow it: 2.5 degrees gives about 0.0436.
        // Updating the angle alone would leave the two in disagreement.
        EXPECT_NEAR(tol.angle_sine, std::sin(c.angle * M_PI / 180.0), 1e-15) << what;
        EXPECT_DOUBLE_EQ(state().active.draft_scale, c.scale) << what;
        EXPECT_EQ(count("Requires positive values only."), c.refusals) << what;
        // No case here lifts the lower tolerance above the upper one, so the line that reports a
        // forced change of KVLEN must not appear.
        EXPECT_EQ(count("Changed KVLEN"), 0) << what;
        EXPECT_EQ(state().changed, 1) << what;
        // Every accepted answer rewrites the file, even one that changes
        // nothing (KVANG 0), and it reads back to the same values.
        EXPECT_NE(read_file(), c.file) << what;
        reset_settings_state();
        read_settings_file();
        // The file holds eight decimals, so values read back are compared within 1e-8 and not
        // exactly.
        EXPECT_NEAR(geometry_tolerances().up_length, c.up, 1e-8) << what;
        EXPECT_NEAR(state().active.angle_tol, c.angle, 1e-8) << what;
    }
}

// An answer the host reads as infinite, and an angle the tolerance cannot
// be, are refused by the setting's name and asked again; nothing of them
// reaches the active copy or the file.
TEST_F(SettingPrompts, RealsRefuseAnswersOutsideTheirRange) {
    struct Case {
        int id;
        std::vector<std::string> answers;
        const char* refusal;
        double lo, up, angle, scale;
    };
    // Both ends belong to the range: below, 46 is refused and 45 is then accepted.
    const char* range = "KVANG: requires an angle from 0.00000001 to 45.00000000 degrees.";
    // The value 1e999 is too large for a double and gets the message about finite values, while
    // 1e308 and 1e300 are finite and fail on the range instead. In the first case for id -9 the
    // accepted 0.0001 is above the default upper tolerance of 1e-6, so both tolerances end at
    // 0.0001.
    const Case cases[] = {
        {9, {"1e999", "0.5"}, "KVLEN: requires a finite value.", 1e-6, 0.5, 1.0, 1.0},
        {-9, {"1e999", "0.0001"}, "KVLENLO: requires a finite value.", 1e-4, 1e-4, 1.0, 1.0},
        {10, {"1e999", "2"}, "KVANG: requires a finite value.", 1e-6, 1e-6, 2.0, 1.0},
        {10, {"180", "2"}, range, 1e-6, 1e-6, 2.0, 1.0},
        {10, {"46", "45"}, range, 1e-6, 1e-6, 45.0, 1.0},
        {9, {"1e308", "1"}, "KVLEN: requires a length from 0 to 1.00000000.", 1e-6, 1.0, 1.0, 1.0},
        {-9, {"1e300", "0.001"}, "KVLENLO: requires a length from 0 to 1.00000000.", 1e-3, 1e-3, 1.0, 1.0},
        {11, {"1e300", "3"}, "KVSCALE: requires a value from 0 to 99999.99999999.", 1e-6, 1e-6, 1.0, 3.0},
        {10, {"0.000000001", "2"}, range, 1e-6, 1e-6, 2.0, 1.0},
        {11, {"1e999", "3"}, "KVSCALE: requires a finite value.", 1e-6, 1e-6, 1.0, 3.0},
    };
    for (const auto& c : cases) {
        reset_settings_state();
        host_remove(kFile);
        host::transcript_clear();
        answers(c.answers);
        prompt_setting(c.id);
        const std::string what = std::to_string(c.id) + " " + c.answers.front();
        // Exactly one refusal may appear: the first answer is turned down and the second is taken
        // without complaint.
        EXPECT_EQ(count(c.refusal), 1) << what << "\n" << transcript();
        EXPECT_EQ(state().prompt_status, 0) << what;
        EXPECT_DOUBLE_EQ(geometry_tolerances().lo_length, c.lo) << what;
        EXPECT_DOUBLE_EQ(geometry_tolerances().up_length, c.up) << what;
        EXPECT_DOUBLE_EQ(state().active.angle_tol, c.angle) << what;
        EXPECT_DOUBLE_EQ(state().active.draft_scale, c.scale) << what;
        // The file reads back to the value taken.
        reset_settings_state();
        read_settings_file();
        EXPECT_NEAR(geometry_tolerances().up_length, c.up, 1e-8) << what;
        EXPECT_NEAR(state().active.angle_tol, c.angle > 90 ? 180 - c.angle : c.angle, 1e-8) << what;
        EXPECT_NEAR(state().active.draft_scale, c.scale, 1e-8) << what;
    }
}

TEST_F(SettingPrompts, LowerToleranceAboveTheUpperRaisesBoth) {
    write_file("KVSET 1\nUP_LENGTH_TOL 0.001\n");
    // This is ten times the upper tolerance in the file. The lower one may not exceed the upper
    // one, so the prompt moves both to 0.01.
    answers({"0.01"});
    prompt_setting(-9);
    EXPECT_DOUBLE_EQ(geometry_tolerances().lo_length, 0.01);
    EXPECT_DOUBLE_EQ(geometry_tolerances().up_length, 0.01);
    // Message 54 without a line feed: it stays the current line.
    EXPECT_EQ(host::transcript().front(), "New value for KVLENLO <0.00000100>: 0.01");
    EXPECT_EQ(host::console_current_line(), "Changed KVLEN <0.01000000>: ");
    const std::string file = read_file();
    // Looking for both rows as one string also fixes their order, their spacing and that nothing
    // stands between them.
    EXPECT_NE(file.find("LO_LENGTH_TOL        0.01000000\nUP_LENGTH_TOL        0.01000000\n"), std::string::npos)
        << file;
}

TEST_F(SettingPrompts, PromptsShowTheValuesOfTheFile) {
    write_file("KVSET 1\nLO_LENGTH_TOL 0.0002\nUP_LENGTH_TOL 0.003\nANGLE_TOL 2\nKV_DRAFT_SCALE 0.5\n");
    // The error level and DIMDEC are not in the file written above, so they are set directly for
    // their two prompts to show.
    set_kverror_level(2);
    settings_state().dimdec_value = 4;
    const struct {
        int id;
        const char* prompt;
    } cases[] = {
        {9, "New value for KVLEN <0.00300000>: "},  {-9, "New value for KVLENLO <0.00020000>: "},
        {10, "New value for KVANG <2.00000000>: "}, {11, "New value for KVSCALE <0.50000000>: "},
        {6, "New value for KVERROR <2>: "},         {271, "New value for DIMDEC <4>: "},
    };
    for (const auto& c : cases) {
        host::transcript_clear();
        // The cancel comes after the prompt text has been shown and changes nothing, so the next
        // case still finds the same values.
        answers({"ESC"});
        prompt_setting(c.id);
        // Calling front on an empty transcript is undefined, so the test has to stop here if
        // nothing was printed.
        ASSERT_FALSE(host::transcript().empty()) << c.id;
        EXPECT_EQ(host::transcript().front().rfind(c.prompt, 0), 0u) << host::transcript().front();
    }
}

TEST_F(SettingPrompts, IntegersOfErrorLevelAndDecimalsTakeAnyValue) {
    // Both answers are queued together: the first prompt takes -1 and leaves 12 for the second.
    answers({"-1", "12"});
    prompt_setting(6);
    EXPECT_EQ(kverror_level(), -1);
    set_kverror_level(0);
    prompt_setting(271);
    EXPECT_EQ(state().dimdec_value, 12);
    EXPECT_EQ(count("Requires"), 0);
}

TEST_F(SettingPrompts, VariablesMenuRunsTheSettingPromptsUntilCancelled) {
    // Five of these lines answer the menu itself: kvasGeo, kvLen, nonsense, ? and ESC. The 0 and
    // 0.5 go to the setting prompts that the menu opens. An unknown word is passed over and the
    // menu asks again; only the cancel ends it, which gives status 1.
    answers({"kvasGeo", "0", "kvLen", "0.5", "nonsense", "?", "ESC"});
    prompt_setting(7);
    EXPECT_EQ(state().prompt_status, 1);
    EXPECT_EQ(state().active.switches.assoc_flag, 0);
    EXPECT_DOUBLE_EQ(geometry_tolerances().up_length, 0.5);
    // The menu is its own prompt, asked again after every keyword.
    EXPECT_EQ(count("/kvasGeo/kvasDim/kvBlock/kvPoly/kvUser/kvLen/kvAng/kvSCale/? "), 5) << transcript();
    EXPECT_EQ(count("Koravista VARIABLES:"), 1);
    // The listing shows the values answered a moment earlier in the same menu, not those it
    // started with.
    EXPECT_EQ(count("  KVASGEO: <0> Associate all geometry of equal size."), 1) << transcript();
    EXPECT_EQ(count("  KVLEN:   <0.50000000> Length tolerance."), 1) << transcript();
    reset_settings_state();
    read_settings_file();
    EXPECT_EQ(state().active.switches.assoc_flag, 0);
}

TEST_F(SettingPrompts, MenusFollowTheUsersAliases) {
    // The menu prints this text as its prompt, so an alias shows up there in place of the built-in
    // keyword.
    setting_services().variables_menu_text = [] { return std::string("/geo/kvasDim/? "); };
    // Answers 0 for a match and 1 otherwise, in the manner of strcmp. Here geo is accepted for
    // kvasGeo, and other words must be equal to the name.
    setting_services().keyword_matches = [](const char* typed, const char* name) {
        return std::string(typed) == name || (std::string(typed) == "geo" && std::string(name) == "kvasGeo") ? 0 : 1;
    };
    answers({"geo", "0", "ESC"});
    prompt_setting(7);
    EXPECT_EQ(state().active.switches.assoc_flag, 0);
    EXPECT_EQ(count("/geo/kvasDim/? "), 2);
}

TEST_F(SettingPrompts, CommandsMenuRunsCommandsAndListsThem) {
    // The choice numbers do not follow the order of the listing: kvSet is 2 although it is listed
    // third. The ? prints the listing and hands nothing to run_command, so three choices are
    // recorded for five lines.
    answers({"kvSet", "kvVar", "?", "kvDim", "ESC"});
    prompt_setting(8);
    EXPECT_EQ(g_commands_run, (std::vector<int>{2, 6, 1}));
    EXPECT_EQ(state().prompt_status, 1);
    EXPECT_EQ(count("Koravista COMMANDS:"), 1);
    EXPECT_EQ(count("  KVVAR:    Display and change Koravista variables."), 1);
    // The menu leaves its own command out of its listing; the full listing on the text page does
    // include it.
    EXPECT_EQ(count("  KVCOM:    Display and excute Koravista commands."), 0);
}

TEST_F(SettingPrompts, CommandsMenuRunsTheSixCommandsAndTheListing) {
    struct Case {
        const char* keyword;
        std::vector<int> run;
        int listed;
    };
    // The ? lists without running anything, and an unknown word does neither.
    const Case cases[] = {{"kvDim", {1}, 0}, {"kvVar", {6}, 0}, {"?", {}, 1}, {"kvNone", {}, 0}};
    for (const auto& c : cases) {
        g_commands_run.clear();
        host::transcript_clear();
        // This handles a single keyword and asks nothing, so no script lines have to be queued.
        commands_menu_choice(c.keyword);
        EXPECT_EQ(g_commands_run, c.run) << c.keyword;
        EXPECT_EQ(count("Koravista COMMANDS:"), c.listed) << c.keyword;
    }
}

TEST_F(SettingPrompts, FullListingOnTheTextPage) {
    write_file("KVSET 1\nUP_LENGTH_TOL 0.25\nANGLE_TOL 3\nBLOCK_FLAG 0\n");
    // Id 90 only prints, so no answer is queued and the changed flag stays 0.
    prompt_setting(90);
    // Three rows carry values from the file: KVBLOCK 0, KVLEN 0.25 and KVANG 3; the other switches
    // show their defaults. KVLENLO and KVSCALE can be prompted for but have no row here, and the
    // reset commands appear here although the menu tests never choose them.
    const std::vector<std::string> expected = {
        "[textpage]",
        "Koravista COMMANDS:",
        "  KVDIM:    Edit dimensions and parametric geometry.",
        "  KVDEMO:   Run Koravista demo or open sample files.",
        "  KVSET:    Dialog box to set variables and tolerances.",
        "  KVORIG:   Select a new part origin.",
        "  KVCOLOR:  Dialog box to set colors.",
        "  KVABOUT:  Koravista's About Dialog box.",
        "  KVVAR:    Display and change Koravista variables.",
        "  KVCOM:    Display and excute Koravista commands.",
        "  KVORDER:  Change creation order of AutoCAD objects.",
        "  KVREF:    Change selected dimensions to be reference dimensions.",
        "  KVUNREF:  Change selected dimensions to not be reference dimensions.",
        "  KVPROP:   Change selected dimensions to be proportional dimensions.",
        "  KVUNPROP: Change selected dimensions to not be proportional dimensions.",
        "Koravista RESET COMMANDS:",
        "  KVRESCOL: Reset colors.",
        "  KVRESTOL: Reset tolerances.",
        "  KVRESVAR: Reset variables and tolerances.",
        "  KVRESALL: Reset colors, variables and tolerances.",
        "Koravista VARIABLES:",
        "  KVASGEO: <1> Associate all geometry of equal size.",
        "  KVASDIM: <1> Associate all dimensions of equal size.",
        "  KVBLOCK: <0> Process blocks.",
        "  KVPOLY:  <1> Process polylines.",
        "  KVUSER:  <0> Replace user text with dimension value.",
        "Koravista TOLERANCES:",
        "  KVLEN:   <0.25000000> Length tolerance.",
        "  KVANG:   <3.00000000> Angle tolerance.",
    };
    const auto& lines = host::transcript();
    // Copying the lines into a vector lets the whole page be compared at once, so a missing, extra
    // or misplaced line fails too.
    ASSERT_EQ(std::vector<std::string>(lines.begin(), lines.end()), expected) << transcript();
    EXPECT_EQ(state().changed, 0);
}

TEST_F(SettingPrompts, ResetsRewriteTheFileAndSayWhatWasReset) {
    struct Case {
        int id;
        const char* message;
        int colour_resets;
        std::int32_t assoc_flag;  // after the reset
        double up;
    };
    // What a reset does not cover keeps the value from the file. Id 21 leaves the switch at 0 and
    // the tolerance at 0.5, id 22 returns only the tolerances, id 23 returns the switch as well,
    // and id 24 adds the colours.
    const Case cases[] = {
        {21, "Colors reset to default values.", 1, 0, 0.5},
        {22, "Tolerances reset to default values.", 0, 0, 1e-6},
        {23, "Variables and tolerances reset to default values.", 0, 1, 1e-6},
        {24, "Colors, variables and tolerances reset to default values.", 1, 1, 1e-6},
    };
    for (const auto& c : cases) {
        // The switch and both tolerances differ from their defaults, so a reset of either group
        // can be seen. The file is written again for each case because the reset before it rewrote
        // it.
        write_file("KVSET 1\n// mine\nASSOC_FLAG 0\nUP_LENGTH_TOL 0.5\nANGLE_TOL 7\n");
        ASSERT_TRUE(kvtest::write_host_file(kColourFile, kColoursUntouched));
        host::transcript_clear();
        prompt_setting(c.id);
        EXPECT_EQ(host::transcript().back(), c.message) << c.id;
        const int colour_resets = kvtest::read_host_file(kColourFile) != kColoursUntouched ? 1 : 0;
        EXPECT_EQ(colour_resets, c.colour_resets) << c.id;
        EXPECT_EQ(state().active.switches.assoc_flag, c.assoc_flag) << c.id;
        EXPECT_DOUBLE_EQ(geometry_tolerances().up_length, c.up) << c.id;
        reset_settings_state();
        read_settings_file();
        EXPECT_EQ(state().active.switches.assoc_flag, c.assoc_flag) << c.id;
        // The user's own comment line survives the reset and is kept without its slashes and
        // leading blank.
        EXPECT_EQ(state().comments, std::vector<std::string>{"mine"}) << c.id;
    }
}

TEST_F(SettingPrompts, ResetSettingsFileIgnoresOtherParts) {
    write_file("KVSET 1\nASSOC_FLAG 0\n");
    // Neither 4 nor 0 names a part, so the file must stay byte for byte as written; part 2 then
    // resets the switch and rewrites it.
    reset_settings_file(4);
    reset_settings_file(0);
    EXPECT_EQ(read_file(), "KVSET 1\nASSOC_FLAG 0\n");
    reset_settings_file(2);
    EXPECT_EQ(state().active.switches.assoc_flag, 1);
    EXPECT_NE(read_file().find("ASSOC_FLAG 1\n"), std::string::npos);
}

TEST_F(SettingPrompts, AccessPromptKeepsOneWordForTheCheck) {
    struct Case {
        std::string answer;
        std::string kept;
        int status;
    };
    // The longest answer kept is 111 characters. One more and the whole answer is dropped, not cut
    // short, yet the status is still 0, so the status alone does not tell that a word was kept.
    const Case cases[] = {
        {"sixlet", "sixlet", 0},
        {"six let", "six", 0},  // a blank ends the answer
        {std::string(111, 'a'), std::string(111, 'a'), 0},
        {std::string(112, 'a'), "", 0},
        {"ESC", "", 1},
    };
    for (const auto& c : cases) {
        host::console_reset();
        host::console_set_batch(true);
        // A leftover value makes it visible that the prompt empties the answer even when it is
        // cancelled or the word is too long.
        settings_state().access_answer = "stale";
        answers({c.answer});
        prompt_setting(999);
        EXPECT_EQ(state().access_answer, c.kept) << c.answer;
        EXPECT_EQ(state().prompt_status, c.status) << c.answer;
        EXPECT_EQ(state().changed, 0) << c.answer;
    }
    // Resetting the console does not clear the transcript, so the prompts of all five cases add up
    // here, the cancelled one included.
    EXPECT_EQ(count("Enter password: "), 5);
    // The word is held in the state only; accepting it does not write the settings file as the
    // other prompts do.
    EXPECT_FALSE(file_exists());
}

TEST_F(SettingPrompts, UnknownIdsAskNothing) {
    // Several of these lie right beside ids that do work, such as 12 after 11 and 25 after 24. The
    // sign counts too: 1 is a prompt, but -1 is not.
    for (int id : {0, 12, 25, 93, 1000, -1}) prompt_setting(id);
    EXPECT_TRUE(host::transcript().empty()) << transcript();
    EXPECT_FALSE(file_exists());
}

}  // namespace
}  // namespace kv
