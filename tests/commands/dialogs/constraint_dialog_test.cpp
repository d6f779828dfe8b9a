// The constraint option dialogs driven from console lines, with the
// kvset.dat they write: a toggle changes its switch at once, only an
// accepted page writes the file, nested pages and the feature viewer keep
// their own acceptance, reload and the group defaults act on the page in
// front, and the figures of the last load.
#include "commands/dialogs/constraint_dialog.h"

#include <string>
#include <vector>

#include "foundation/host_layer/ads_tools.h"
#include "foundation/runtime/options_timing.h"
#include "model/dependency_levels.h"
#include "tests/commands/dialogs/shown_tiles.h"
#include "tests/support/foundation/dialog_fixture.h"

namespace kv {
namespace {

class ConstraintDialog : public kvtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        reset_options_timing();
        reset_constraint_dialog();
        install_shipped_dialogs();
    }
    void TearDown() override {
        reset_constraint_dialog();
        reset_options_timing();
        DialogTest::TearDown();
    }
    // The switch's value without starting its timer.
    static int option(int n) {
        int index = n - 1;
        int value = -1;
        next_listed_option(index, value);
        return index == n ? value : -1;
    }
    std::string settings_file() const { return home_has("kvset.dat") ? read_home("kvset.dat") : "<none>"; }
    bool stored(int n, int value) const {
        return settings_file().find("CONSTRAINT " + std::to_string(n) + " " + std::to_string(value) + "\n") !=
               std::string::npos;
    }
    // The dialogs opened and closed, without their positions.
    static std::vector<std::string> opened_and_closed() {
        std::vector<std::string> out;
        for (const std::string& line : dialog_log()) out.push_back(line.substr(0, line.find(" at ")));
        return out;
    }
};

TEST_F(ConstraintDialog, AToggledSwitchIsWrittenOnlyWhenThePageIsAccepted) {
    answer({"con41=1", "accept"});
    EXPECT_EQ(constraint_dialog(1), 1);
    EXPECT_EQ(option(41), 1);
    EXPECT_TRUE(stored(41, 1)) << settings_file();
    EXPECT_EQ(unread_answers(), 0u);

    // Cancelled: the switch changed at once and stays changed, the file is
    // left as it was.
    const std::string before = settings_file();
    answer({"con40=0", "cancel"});
    EXPECT_EQ(constraint_dialog(1), 0);
    EXPECT_EQ(option(40), 0);
    EXPECT_EQ(settings_file(), before);
    EXPECT_EQ(current_constraint_variant(), 0);
}

TEST_F(ConstraintDialog, AnAcceptedFeatureViewerDoesNotAcceptThePageUnderIt) {
    // The viewer is closed through its picture (status 1) and through OK;
    // the page that opened it is then cancelled.
    for (const char* close_viewer : {"press kvpic", "accept"}) {
        SCOPED_TRACE(close_viewer);
        host_remove("C:\\KORA\\kvset.dat");
        host::dcl::reset_dialogs();
        answer({"press flange", "show", close_viewer, "con40=0", "cancel"});
        EXPECT_EQ(constraint_dialog(1), 0);
        EXPECT_EQ(settings_file(), "<none>") << "a cancelled page writes nothing";
        EXPECT_EQ(kvtest::shown_tile("str1"), "flange");
        EXPECT_EQ(opened_and_closed(), (std::vector<std::string>{"open kvcon1", "open kvconF", "close kvconF status 1",
                                                                 "close kvcon1 status 0"}));
    }
    // The viewer alone never writes the file.
    answer({"accept"});
    EXPECT_EQ(constraint_dialog(4), 1);
    EXPECT_EQ(settings_file(), "<none>");
}

TEST_F(ConstraintDialog, ANestedPageKeepsItsOwnAcceptanceAndTheCallerItsGroup) {
    // kvcon1 opens kvconC, which is accepted (and writes); back on kvcon1
    // the defaults restored are those of group 1, and kvcon1 is cancelled.
    answer({"press kvsetconC", "con10=1", "con2=0", "accept", "con41=1", "press kvcondeflt", "cancel"});
    EXPECT_EQ(constraint_dialog(1), 0);
    EXPECT_TRUE(stored(10, 1)) << settings_file();
    EXPECT_TRUE(stored(41, 0)) << settings_file();
    EXPECT_EQ(option(41), 0) << "group 1 restored on the calling page";
    EXPECT_EQ(option(10), 1) << "group 2 left alone";
    EXPECT_EQ(option(2), 0);
    EXPECT_EQ(unread_answers(), 0u);

    // Cancelling the nested page and accepting the outer one writes the
    // switches of both.
    answer({"press kvsetconD", "con6=1", "cancel", "accept"});
    EXPECT_EQ(constraint_dialog(1), 1);
    EXPECT_TRUE(stored(6, 1)) << settings_file();
}

TEST_F(ConstraintDialog, DefaultsOfTheGroupOfThePage) {
    // Opening reads kvset.dat: every switch is stored off.
    answer({"press kvcondeflt", "cancel"});
    std::string all_off = "KVSET 1\n";
    for (int n = 1; n <= 45; ++n) all_off += "CONSTRAINT " + std::to_string(n) + " 0\n";
    write_home("kvset.dat", all_off);
    EXPECT_EQ(constraint_dialog(2), 0);
    for (int n : {1, 2, 3, 9, 11, 19, 21, 27}) EXPECT_EQ(option(n), 1) << n;
    for (int n : {10, 12, 20, 22, 4, 5, 7, 8, 31, 40}) EXPECT_EQ(option(n), 0) << n;

    // The second-level page restores nothing.
    answer({"press kvcondeflt", "cancel"});
    EXPECT_EQ(constraint_dialog(5), 0);
    for (int n : {1, 7, 31, 40}) EXPECT_EQ(option(n), 0) << n;
}

TEST_F(ConstraintDialog, ReloadShowsTheStoredSwitches) {
    write_home("kvset.dat", "KVSET 1\nCONSTRAINT 10 1\n");
    answer({"con10=0", "press kvconrset", "show", "cancel"});
    EXPECT_EQ(constraint_dialog(2), 0);
    EXPECT_EQ(option(10), 1);
    EXPECT_EQ(kvtest::shown_tile("con10"), "1");
}

TEST_F(ConstraintDialog, FiguresOfTheLastLoad) {
    add_to_counter(-999, 0);
    add_to_counter(10, 3);
    level_state().cycle_count = 2;
    level_state().maximum_level = 7;
    answer({"show", "cancel"});
    EXPECT_EQ(constraint_dialog(2), 0);
    EXPECT_EQ(kvtest::shown_tile("ncon10"), "    3");
    EXPECT_EQ(kvtest::shown_tile("tcon10"), "0.000");
    EXPECT_EQ(kvtest::shown_tile("nCycles"), "2");
    EXPECT_EQ(kvtest::shown_tile("nLevels"), "7");
    const AdsCallCounters& counters = ads_counters();
    EXPECT_EQ(kvtest::shown_tile("MemChck"),
              "g" + std::to_string(counters.total_got) + " d" + std::to_string(counters.live) + " n0");

    struct Case {
        double seconds;
        const char* text;
    };
    for (const Case& c : {Case{9.5, "9.500"}, Case{10.0, "10.00"}, Case{100.0, "100.0"}, Case{0.25, "0.250"}}) {
        char text[32];
        format_load_seconds(c.seconds, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.seconds;
    }
}

TEST_F(ConstraintDialog, OtherVariantsOpenNothing) {
    for (int variant : {0, 6, -1}) EXPECT_EQ(constraint_dialog(variant), 0) << variant;
    EXPECT_TRUE(dialog_log().empty());
}

using ConstraintDialogWithoutDialogFile = kvtest::DialogTest;

TEST_F(ConstraintDialogWithoutDialogFile, ReturnsAtOnceChangingNothing) {
    reset_options_timing();
    write_home("kvset.dat", "KVSET 1\nCONSTRAINT 41 1\n");
    for (int variant = 1; variant <= 5; ++variant) {
        printed_.clear();
        EXPECT_EQ(constraint_dialog(variant), 0) << variant;
        EXPECT_EQ(printed_, "Error <31> loading file DIALOG_NAME <koravix.dcl>.\n");
    }
    EXPECT_EQ(read_home("kvset.dat"), "KVSET 1\nCONSTRAINT 41 1\n");
    int index = 40;
    int value = -1;
    next_listed_option(index, value);
    EXPECT_EQ(value, 0) << "the stored file was not read";
    EXPECT_EQ(current_constraint_variant(), 0);
}

}  // namespace
}  // namespace kv
