// The settings dialog driven from console lines, with the kvset.dat it
// writes: toggles and tolerances take effect only when accepted, the
// tolerance boxes keep their values in range and refuse what is not a
// distance, the reset button touches only the working copy, and the nested
// colour and centre-line dialogs reopen the page from the stored file.
#include "commands/dialogs/settings_dialog.h"

#include <cstdio>
#include <string>
#include <vector>

#include "commands/dialogs/centre_line_dialog.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/host_layer/layers.h"
#include "host/db/database.h"
#include "host/session/session.h"
#include "tests/commands/dialogs/shown_tiles.h"
#include "tests/support/dxf_builder.h"
#include "tests/support/foundation/dialog_fixture.h"

namespace kv {
namespace {

// The tests queue answers, run settings_dialog(), and compare its result with kvset.dat, the tiles
// last shown and the active settings in memory. The result is 1 when the page is accepted and 0
// when it is cancelled. Answers are used up in order across nested dialogs, so a queue must hold
// one that closes each dialog opened. Settings, centre-line choices and layers outlive a call,
// which is why they are reset on both sides of a test.
class SettingsDialog : public kvtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        reset_settings_dialog();
        reset_centre_line_dialog();
        reset_layers();
        install_shipped_dialogs();
    }
    void TearDown() override {
        reset_settings_dialog();
        reset_centre_line_dialog();
        reset_layers();
        // The centre-line test puts its own drawing into the session. A new one takes its place
        // here, so that the next test does not inherit its linetypes.
        host::new_session_drawing();
        DialogTest::TearDown();
    }
    // The marker tells a missing file from an empty one.
    std::string settings_file() const { return home_has("kvset.dat") ? read_home("kvset.dat") : "<none>"; }
    // The line break added to the search text fixes the end of the value: "ASSOC_FLAG 1" would
    // otherwise also match a line ending in 10.
    bool stored(const std::string& line) const { return settings_file().find(line + "\n") != std::string::npos; }
    // A real setting's line as the file holds it.
    bool stored_real(const char* key, double value) const {
        char line[64];
        // The key is padded to 17 characters and the value right-aligned in 14 with eight
        // decimals. For ANGLE_TOL and 45 that gives eight spaces after the key and three before
        // 45.00000000.
        std::snprintf(line, sizeof line, "%-17s%14.8f", key, value);
        return stored(line);
    }
    static std::string tolerance_text(double value) {
        char text[64];
        format_tolerance(value, text, sizeof text);
        return text;
    }
    // The dialogs opened and closed, without their positions.
    static std::vector<std::string> opened_and_closed() {
        std::vector<std::string> out;
        // A line without " at " is kept whole, because find then returns npos and substr runs to
        // the end.
        for (const std::string& line : dialog_log()) out.push_back(line.substr(0, line.find(" at ")));
        return out;
    }
};

TEST_F(SettingsDialog, AcceptedChangesAreAppliedAndWritten) {
    write_home("kvset.dat", "KVSET 1\nASSOC_FLAG 1\nUSER_TEXT_FLAG 0\n");
    // Both switches are set to the opposite of what the file holds, so an unchanged file cannot
    // pass. The second show prints the tolerances as reformatted by the dialog, not as typed.
    answer({"show", "alleqsiz=0", "processusr=1", "lengthtol=0.01", "angletol=45", "show", "accept"});
    EXPECT_EQ(settings_dialog(), 1);
    EXPECT_EQ(unread_answers(), 0u);
    EXPECT_EQ(kvtest::shown_tile("lengthtol"), "    0.01000000");
    EXPECT_EQ(kvtest::shown_tile("angletol"), "   45.00000000");
    EXPECT_TRUE(stored("ASSOC_FLAG 0")) << settings_file();
    EXPECT_TRUE(stored("USER_TEXT_FLAG 1")) << settings_file();
    EXPECT_TRUE(stored_real("UP_LENGTH_TOL", 0.01)) << settings_file();
    EXPECT_TRUE(stored_real("ANGLE_TOL", 45.0)) << settings_file();
    // Applied: the active copy and the geometry's tolerance follow.
    EXPECT_EQ(settings_state().active.switches.assoc_flag, 0);
    EXPECT_DOUBLE_EQ(geometry_tolerances().up_length, 0.01);
    EXPECT_DOUBLE_EQ(settings_state().active.angle_tol, 45.0);
}

TEST_F(SettingsDialog, CancelledChangesAreNeitherAppliedNorWritten) {
    const std::string file = "KVSET 1\nASSOC_FLAG 1\n";
    write_home("kvset.dat", file);
    answer({"alleqsiz=0", "lengthtol=0.5", "cancel"});
    EXPECT_EQ(settings_dialog(), 0);
    // The whole text is compared, so even a rewrite that only added missing keys would fail.
    EXPECT_EQ(settings_file(), file);
    EXPECT_EQ(settings_state().active.switches.assoc_flag, 1);
    EXPECT_LT(geometry_tolerances().up_length, 0.5);
}

// A box takes a value in the range the setting prompts and the settings
// file take; anything else is refused with the prompts' message in the
// dialog's error line, and the box shows the value in force again. Nothing
// refused reaches the file.
TEST_F(SettingsDialog, ToleranceBoxesTakeOnlyValuesInRange) {
    // The three tolerances differ from one another, so a box that falls back shows which value it
    // took.
    const std::string file = "KVSET 1\nLO_LENGTH_TOL 0.0001\nUP_LENGTH_TOL 0.001\nANGLE_TOL 2\n";
    write_home("kvset.dat", file);
    const char* not_a_number = "Requires numeric value.";
    const char* negative = "Requires positive values only.";
    const char* long_length = "Requires a length from 0 to 1.00000000.";
    const char* wide_angle = "Requires an angle from 0.00000001 to 45.00000000 degrees.";
    // The length and angle texts carry the file's 14-character padding, so the same string serves
    // for the tile and for the end of the stored line.
    struct Case {
        const char* entry;
        const char* length;
        const char* angle;
        const char* error;
    };
    // The out-of-range entries are refused for different reasons. 1e308 is a finite number but too
    // long, while 1e999 overflows a double and gets the finite-value message. 1e-320 is above zero
    // yet below the smallest angle. Hexadecimal, a decimal comma and the words nan and inf do not
    // count as numbers.
    const Case cases[] = {
        {"lengthtol=0.5", "    0.50000000", "    2.00000000", ""},
        {"lengthtol=1", "    1.00000000", "    2.00000000", ""},
        {"angletol=45", "    0.00100000", "   45.00000000", ""},
        {"lengthtol=0", "    0.00010000", "    2.00000000", ""},  // raised to the lower tolerance
        {"angletol=0", "    0.00100000", "    2.00000000", ""},   // the angle in force stays
        {"lengthtol=-1", "    0.00100000", "    2.00000000", negative},
        {"angletol=-3", "    0.00100000", "    2.00000000", negative},
        {"lengthtol=1e308", "    0.00100000", "    2.00000000", long_length},
        {"lengthtol=99999999999999999999", "    0.00100000", "    2.00000000", long_length},
        {"angletol=90", "    0.00100000", "    2.00000000", wide_angle},
        {"angletol=1e-320", "    0.00100000", "    2.00000000", wide_angle},
        {"lengthtol=abc", "    0.00100000", "    2.00000000", not_a_number},
        {"lengthtol=nan", "    0.00100000", "    2.00000000", not_a_number},
        {"lengthtol=inf", "    0.00100000", "    2.00000000", not_a_number},
        {"angletol=1e999", "    0.00100000", "    2.00000000", "Requires a finite value."},
        {"lengthtol=0x10", "    0.00100000", "    2.00000000", not_a_number},
        {"angletol=1,5", "    0.00100000", "    2.00000000", not_a_number},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Every case is accepted, even after a refused entry, so the file shows what the dialog
        // really kept.
        answer({c.entry, "show", "accept"});
        EXPECT_EQ(settings_dialog(), 1);
        EXPECT_EQ(kvtest::shown_tile("lengthtol"), c.length);
        EXPECT_EQ(kvtest::shown_tile("angletol"), c.angle);
        EXPECT_EQ(kvtest::shown_tile("error"), c.error);
        const std::string written = settings_file();
        // UP_LENGTH_TOL has 13 letters and gets four spaces, ANGLE_TOL has nine and gets eight.
        // Both reach the 17 columns of the key.
        EXPECT_NE(written.find("UP_LENGTH_TOL    " + std::string(c.length) + "\n"), std::string::npos) << written;
        EXPECT_NE(written.find("ANGLE_TOL        " + std::string(c.angle) + "\n"), std::string::npos) << written;
        // The page opens from the stored file, so the starting values are put back. Otherwise the
        // 0.5 accepted in the first case would be in force in the next.
        write_home("kvset.dat", file);
    }
    EXPECT_EQ(tolerance_text(1.0), "    1.00000000");
}

TEST_F(SettingsDialog, ResetShowsTheDefaultsAndWritesOnlyWhenAccepted) {
    // All three values differ from the defaults, so the tiles can show 1, 1 and 1.00000000 only
    // after the reset.
    const std::string file = "KVSET 1\nASSOC_FLAG 0\nBLOCK_FLAG 0\nANGLE_TOL 5\n";
    write_home("kvset.dat", file);
    answer({"show", "press kvsetrset", "show", "cancel"});
    EXPECT_EQ(settings_dialog(), 0);
    EXPECT_EQ(kvtest::shown_tile("alleqsiz"), "1");
    EXPECT_EQ(kvtest::shown_tile("processblk"), "1");
    EXPECT_EQ(kvtest::shown_tile("angletol"), "    1.00000000");
    EXPECT_EQ(settings_file(), file);

    // The cancelled run left the file alone, so this one starts from the same zeros and shows that
    // accepting is what writes the defaults.
    answer({"press kvsetrset", "accept"});
    EXPECT_EQ(settings_dialog(), 1);
    EXPECT_TRUE(stored("ASSOC_FLAG 1")) << settings_file();
    EXPECT_TRUE(stored("BLOCK_FLAG 1")) << settings_file();
}

TEST_F(SettingsDialog, TheColourDialogReopensThePageFromTheStoredFile) {
    write_home("kvset.dat", "KVSET 1\nASSOC_FLAG 1\n");
    // The button closes the page, cancel closes the colour dialog, and the reopened page takes
    // show and accept. The first page closes with status 1, just as on accept, yet its edit is not
    // stored: ASSOC_FLAG remains 1.
    answer({"alleqsiz=0", "press setcolors", "cancel", "show", "accept"});
    EXPECT_EQ(settings_dialog(), 1);
    EXPECT_EQ(unread_answers(), 0u);
    EXPECT_EQ(kvtest::shown_tile("alleqsiz"), "1") << "the unsaved edit is gone";
    EXPECT_TRUE(stored("ASSOC_FLAG 1")) << settings_file();
    EXPECT_EQ(opened_and_closed(),
              (std::vector<std::string>{"open kvset", "close kvset status 1", "open kvcolor", "close kvcolor status 0",
                                        "open kvset", "close kvset status 1"}));
}

TEST_F(SettingsDialog, TheCentreLineDialogKeepsItsOwnAcceptance) {
    // The drawing needs no entities, only a linetype table. CENTER is its second entry, and its
    // row in the dialog is the one that kvcltog2 switches.
    std::string dxf;
    kvtest::append_groups(dxf, {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {0, "ENDSEC"}});
    kvtest::append_groups(dxf, {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LTYPE"}, {70, "2"}});
    kvtest::append_groups(dxf, kvtest::continuous_linetype());
    kvtest::append_groups(dxf, kvtest::center_linetype());
    kvtest::append_groups(dxf, {{0, "ENDTAB"}, {0, "ENDSEC"}});
    kvtest::append_entities_section(dxf, {});
    auto loaded = host::Database::load(dxf);
    ASSERT_TRUE(loaded.db) << loaded.error;
    host::install_session();
    // The drawing is moved into the session, so loaded.db must not be used after this line.
    host::use_session_drawing(std::move(loaded.db));

    // The centre-line dialog is accepted (and writes its list), the page is
    // then cancelled: the file holds the list and nothing of the page.
    answer({"processpln=0", "press setcenter", "show", "kvcltog2=1", "accept", "cancel"});
    // The result comes from the page cancelled last, not from the centre-line dialog accepted
    // before it.
    EXPECT_EQ(settings_dialog(), 0);
    EXPECT_EQ(unread_answers(), 0u);
    EXPECT_EQ(kvtest::shown_tile("ltype_2"), "CENTER");
    EXPECT_TRUE(stored("CENTER_LINE CENTER")) << settings_file();
    // The edit processpln=0 was dropped when the button closed the page, so the flag is stored as
    // 1.
    EXPECT_TRUE(stored("POLYL_FLAG 1")) << settings_file();
    EXPECT_EQ(opened_and_closed(),
              (std::vector<std::string>{"open kvset", "close kvset status 1", "open kvcen", "close kvcen status 1",
                                        "open kvset", "close kvset status 0"}));
}

using SettingsDialogWithoutDialogFile = kvtest::DialogTest;

// This fixture is the plain base class, which does not install the shipped dialogs, so loading the
// dialog file fails before a page can open.
TEST_F(SettingsDialogWithoutDialogFile, ReturnsAtOnceChangingNothing) {
    write_home("kvset.dat", "KVSET 1\nASSOC_FLAG 0\n");
    EXPECT_EQ(settings_dialog(), 0);
    EXPECT_EQ(printed_, "Error <31> loading file DIALOG_NAME <koravix.dcl>.\n");
    EXPECT_EQ(read_home("kvset.dat"), "KVSET 1\nASSOC_FLAG 0\n");
    // The file holds 0 and memory still holds 1, so the two can be told apart.
    EXPECT_EQ(settings_state().active.switches.assoc_flag, 1) << "the stored file was not read";

    // The centre-line dialog finds no rows and opens nothing, silently.
    printed_.clear();
    EXPECT_EQ(centre_line_dialog(), 0);
    // The text printed by the settings dialog was cleared above, so anything found here would come
    // from the centre-line dialog.
    EXPECT_EQ(printed_, "");
    // The log was not cleared in between, so this covers both calls.
    EXPECT_TRUE(dialog_log().empty());
}

}  // namespace
}  // namespace kv
