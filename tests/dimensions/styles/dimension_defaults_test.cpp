// The captured dimension variables in a host session: captured once, written
// back only where they changed, forgotten by mode 4; the unit variables go
// back on release 12 only; the style restored by command on each release,
// with "*UNNAMED" standing for the captured style and names that break the
// symbol-name rule refused before anything is sent.
#include "dimensions/styles/dimension_defaults.h"

#include <string>
#include <vector>

#include "dimensions/units/dimension_units.h"
#include "foundation/host_layer/dimension_text_variables.h"
#include "foundation/host_layer/ucs_frame.h"
#include "host/include/ads_command.h"
#include "style_fixture.h"
#include "tests/support/dxf_builder.h"

namespace kv::test {
namespace {

// A drawing with the dimension style STANDARD and one line.
std::string r12_drawing() {
    using kvtest::append_groups;
    // The text is a release-12 DXF whose header makes STANDARD current and whose DIMSTYLE table
    // defines it, so the restore tests below have an existing style to name. The ENTITIES section
    // stays open until the line is in.
    std::string s;
    append_groups(s, {{0, "SECTION"},  {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1009"},   {9, "$DIMSTYLE"},
                      {2, "STANDARD"}, {0, "ENDSEC"}, {0, "SECTION"},  {2, "TABLES"},   {0, "TABLE"},
                      {2, "DIMSTYLE"}, {70, "1"},     {0, "DIMSTYLE"}, {2, "STANDARD"}, {70, "0"},
                      {40, "1.0"},     {0, "ENDTAB"}, {0, "ENDSEC"},   {0, "SECTION"},  {2, "ENTITIES"}});
    append_groups(s, kvtest::line("1A", "0", 0, 0, 10, 0));
    append_groups(s, {{0, "ENDSEC"}, {0, "EOF"}});
    return s;
}

// The fixture opens a release-14 session before each test; a test that needs another release calls
// start again, which loads the drawing anew.
class DimensionVariables : public StyleTest {
protected:
    void SetUp() override { start("14.0", 14); }
    // The ASSERT needs a void function, and it reports a drawing that did not load before its
    // database is moved into the session.
    void start(const char* host_release, int release) {
        auto loaded = host::Database::load(r12_drawing());
        ASSERT_TRUE(loaded.db) << loaded.error;
        StyleTest::start(std::move(loaded.db), host_release, release);
    }
};

TEST_F(DimensionVariables, WrittenBackOnlyWhereTheyChanged) {
    put_real("DIMSCALE", 2.0);
    put_real("DIMLFAC", 0.5);
    put_text("DIMPOST", "");
    // The argument selects the step: 2 captures the current values, 3 writes the captured ones
    // back, 4 forgets them and 5 reads again. The order matters, since 3 writes nothing unless a
    // capture is held.
    sync_dimension_variables(2);
    EXPECT_EQ(dimension_defaults_captured(), 1);
    EXPECT_EQ(captured_dimension_number("DIMSCALE"), 2.0);
    EXPECT_EQ(current_dimlfac(), 0.5);
    EXPECT_EQ(captured_dimension_text("DIMSTYLE"), host::sysvar_string("DIMSTYLE"));

    // The command changes some of them; a second capture keeps the first.
    put_real("DIMSCALE", 3.0);
    put_real("DIMTXT", 0.18 + 0.5e-6);  // within the tolerance of the write-back
    put_text("DIMPOST", "mm");
    put_short("DIMTAD", 1);
    sync_dimension_variables(2);
    EXPECT_EQ(captured_dimension_number("DIMSCALE"), 2.0);

    clear_logs();
    sync_dimension_variables(3);
    // Three names out of the four changed: DIMTXT is only 0.5e-6 away from its captured 0.18 and
    // is left as it is, and DIMLFAC was not touched after the capture.
    EXPECT_EQ(sets(), (Lines{"DIMPOST", "DIMSCALE", "DIMTAD"}));
    EXPECT_TRUE(commands().empty());  // the style did not change
    EXPECT_EQ(ADS_tools_getvar_real("DIMSCALE"), 2.0);
    EXPECT_EQ(ADS_tools_getvar_string("DIMPOST"), "");
    EXPECT_EQ(ADS_tools_getvar_int("DIMTAD"), 0);

    sync_dimension_variables(4);
    EXPECT_EQ(dimension_defaults_captured(), 0);
    // Forgetting empties the captured texts but not the numbers, so a caller has to ask
    // dimension_defaults_captured whether a number still belongs to a live capture.
    EXPECT_EQ(captured_dimension_text("DIMSTYLE"), "");
    EXPECT_EQ(captured_dimension_number("DIMSCALE"), 2.0);  // the numbers stay
    put_real("DIMSCALE", 5.0);
    clear_logs();
    sync_dimension_variables(3);  // nothing captured: nothing written
    EXPECT_TRUE(sets().empty());
}

TEST_F(DimensionVariables, ModelCommandGivesBackWhatItChanged) {
    put_real("DIMSCALE", 2.0);
    put_text("DIMBLK", "");
    // The test makes no capture of its own: opening the bracket has to do it, so the values that
    // count are DIMSCALE 2.0 and an empty DIMBLK set just before.
    save_restore_ucs_frame(1);  // the editing bracket opens
    put_real("DIMSCALE", 3.0);
    put_short("DIMTAD", 1);
    put_text("DIMBLK", "_DOT");
    clear_logs();
    // Closing writes the changed variables back and then drops the capture, which the 0 from
    // dimension_defaults_captured shows further down.
    save_restore_ucs_frame(0);  // the final undo group closes
    // The log is narrowed to names that begin with DIM, so other variables set while the bracket
    // closes do not matter here.
    Lines dimension_sets;
    for (const std::string& name : sets())
        if (name.rfind("DIM", 0) == 0) dimension_sets.push_back(name);
    EXPECT_TRUE(commands().empty());  // the style did not change
    EXPECT_EQ(dimension_sets, (Lines{"DIMBLK", "DIMSCALE", "DIMTAD"}));
    EXPECT_EQ(ADS_tools_getvar_real("DIMSCALE"), 2.0);
    EXPECT_EQ(ADS_tools_getvar_string("DIMBLK"), "");
    EXPECT_EQ(dimension_defaults_captured(), 0);
    reset_ucs_frame();
}

TEST_F(DimensionVariables, ReadByExactNameOnly) {
    put_short("DIMDEC", 5);  // the first row
    put_short("DIMZIN", 8);  // the last row
    put_short("LUPREC", 6);
    put_short("AUNITS", 3);
    put_real("DIMSCALE", 2.5);
    put_text("DIMBLK", "_OPEN");
    put_text("DIMBLK1", "_DOT");
    sync_dimension_variables(2);
    struct Case {
        const char* name;
        double number;
        const char* text;
    };
    // A variable answers through one reader only: DIMSCALE gives 2.5 as a number and "" as a text,
    // DIMBLK gives 0 and "_OPEN". Other case, a missing letter, a trailing blank, an unknown name,
    // "" and null give 0 and "".
    const Case cases[] = {
        {"DIMDEC", 5, ""},      {"DIMZIN", 8, ""},      {"LUPREC", 6, ""},   {"AUNITS", 3, ""},  {"DIMSCALE", 2.5, ""},
        {"DIMBLK", 0, "_OPEN"}, {"DIMBLK1", 0, "_DOT"}, {"dimscale", 0, ""}, {"DIMSCAL", 0, ""}, {"DIMSCALE ", 0, ""},
        {"DIMBLK3", 0, ""},     {"DIM", 0, ""},         {"", 0, ""},         {nullptr, 0, ""},
    };
    for (const Case& c : cases) {
        const char* shown = c.name != nullptr ? c.name : "null";
        EXPECT_EQ(captured_dimension_number(c.name), c.number) << shown;
        EXPECT_EQ(captured_dimension_text(c.name), c.text) << shown;
    }
}

TEST_F(DimensionVariables, RereadingKeepsTheCapturedValues) {
    sync_dimension_variables(5);  // nothing captured: nothing read
    put_real("DIMSCALE", 2.0);
    sync_dimension_variables(2);
    put_real("DIMSCALE", 3.0);
    // The session holds 3.0 at this point, yet the captured 2.0 survives; otherwise a later
    // write-back would restore the changed value.
    sync_dimension_variables(5);
    EXPECT_EQ(captured_dimension_number("DIMSCALE"), 2.0);
    EXPECT_EQ(dimension_defaults_captured(), 1);
}

TEST_F(DimensionVariables, UnitVariablesGoBackOnRelease12Only) {
    struct Case {
        const char* host_release;
        int release;
        Lines sent;
    };
    const Case cases[] = {{"14.0", 14, {}}, {"12", 12, {"LUPREC"}}};
    for (const auto& c : cases) {
        // A new session is started for each release, so LUPREC begins from the drawing's state and
        // not from the 2 set in the round before.
        start(c.host_release, c.release);
        sync_dimension_variables(2);
        put_short("LUPREC", 2);
        clear_logs();
        sync_dimension_variables(3);
        EXPECT_EQ(sets(), c.sent) << "release " << c.release;
        // Without this the next round would keep the present capture, because a second capture
        // does not replace the first.
        sync_dimension_variables(4);
    }
}

TEST_F(DimensionVariables, StyleRestoredByCommand) {
    put_text("DIMSTYLE", "STANDARD");
    // One capture with STANDARD current serves the whole table; the loop changes only the release
    // numbers, so "*UNNAMED" resolves to STANDARD in the rows that use it.
    sync_dimension_variables(2);
    struct Case {
        const char* host_release;
        int release;
        const char* name;
        Lines sent;
    };
    // Release 12 restores inside the DIM command, which must be left with _EXIT; 13 and 14 use
    // DIMSTYLE. A name with blanks would be taken as further answers to the command, so it is
    // refused with 0, as are "" and null.
    const Case cases[] = {
        {"14.0", 14, "STANDARD", {"_.DIMSTYLE \"_RESTORE\" \"STANDARD\""}},
        {"14.0", 14, "*UNNAMED", {"_.DIMSTYLE \"_RESTORE\" \"STANDARD\""}},
        {"12", 12, "STANDARD", {"_.DIM \"_RESTORE\" \"STANDARD\" \"_EXIT\""}},
        {"13", 13, "*UNNAMED", {"_.DIMSTYLE \"_RESTORE\" \"STANDARD\""}},
        {"12", 12, "*UNNAMED", {"_.DIM \"_RESTORE\" \"STANDARD\" \"_EXIT\""}},
        {"14.0", 14, "X _ERASE _ALL", {}},
        {"14.0", 14, "", {}},
        {"14.0", 14, nullptr, {}},
    };
    for (const auto& c : cases) {
        host::set_host_release(c.host_release);
        set_release_number(c.release);
        clear_logs();
        const int status = restore_dimstyle_by_command(c.name);
        const Lines got = commands();
        // Only as many leading commands are compared as the row lists; the min keeps the range
        // inside a log that is shorter than expected.
        EXPECT_EQ(Lines(got.begin(), got.begin() + std::min(got.size(), c.sent.size())), c.sent)
            << (c.name != nullptr ? c.name : "null") << " on release " << c.release;
        EXPECT_EQ(status, c.sent.empty() ? 0 : RTNORM) << (c.name != nullptr ? c.name : "null");
    }
}

TEST_F(DimensionVariables, UnnamedCapturedStyleIsNotRestoredOnRelease12) {
    start("12", 12);
    put_text("DIMSTYLE", "*UNNAMED");
    sync_dimension_variables(2);
    // The captured name is itself "*UNNAMED", so resolving it yields no style that could be
    // restored, and the call returns 0 without a command.
    EXPECT_EQ(restore_dimstyle_by_command("*UNNAMED"), 0);
    EXPECT_TRUE(commands().empty());
}

TEST_F(DimensionVariables, TextVariablesBySetDimStringVar) {
    // Commands and variable sets are listed apart because the route depends on the release: DIMBLK
    // goes through DIM on 12, while DIMBLK2 is set directly on 14.
    struct Case {
        const char* host_release;
        int release;
        const char* name;
        const char* value;
        Lines sent_commands;
        Lines sent_sets;
    };
    // The style first: restoring it sets every dimension variable again.
    const Case cases[] = {
        {"14.0", 14, "DIMSTYLE", "STANDARD", {"_.DIMSTYLE \"_RESTORE\" \"STANDARD\""}, {}},
        {"12", 12, "DIMBLK", nullptr, {"_.DIM \"_DIMBLK\" \".\" \"_EXIT\""}, {}},
        {"12", 12, "DIMBLK1", "X _ERASE", {}, {}},
        {"14.0", 14, "DIMBLK2", nullptr, {}, {"DIMBLK2"}},
        {"14.0", 14, "DIMPOST", nullptr, {}, {"DIMPOST"}},
    };
    for (const auto& c : cases) {
        host::set_host_release(c.host_release);
        set_release_number(c.release);
        clear_logs();
        set_dim_string_var(c.name, c.value);
        const Lines got = commands();
        EXPECT_EQ(Lines(got.begin(), got.begin() + std::min(got.size(), c.sent_commands.size())), c.sent_commands)
            << c.name;
        // This ties the two empty states together, so the refused "X _ERASE" must leave no command
        // at all.
        EXPECT_EQ(got.empty(), c.sent_commands.empty()) << c.name;
        EXPECT_EQ(sets(), c.sent_sets) << c.name;
    }
    // The null value of the last row was sent as ".", and it reads back in that form.
    EXPECT_EQ(ADS_tools_getvar_string("DIMPOST"), ".");
}

}  // namespace
}  // namespace kv::test
