// The dialog-file generator: the text table's sections, variants and slot
// rules, the placeholder rules of the copy, texts switching at each dialog
// line, long lines, and when a file is made at all.
#include "foundation/dialogs/dialog_file.h"

#include <filesystem>

#include "foundation/runtime/break_gates.h"
#include "tests/support/foundation/dialog_fixture.h"

namespace kv {
namespace {

class DialogFileTest : public kvtest::DialogTest {
protected:
    std::string generate(std::string_view table, std::string_view templ) {
        write_home("DCLTEXT.DAT", table);
        write_home("KORAVIX.ICL", templ);
        // Only 1 means that a file was made. The marker keeps a refusal apart from a file that was
        // made but is empty.
        if (make_dialog_file() != 1) return "<not written>";
        return read_home("koravix.dcl");
    }
};

// The header holds a version and the variant to use; an entry holds its variant, its slot and the
// text. A table without a Global section gives no dialog file, so most tests build on this one.
constexpr std::string_view kGlobal =
    "DCLTEXT 1 1\n"
    "KORA_DIALOG: Global\n"
    "1 1 OK\n"
    "1 2 Cancel\n";

TEST_F(DialogFileTest, SectionsVariantsAndSlots) {
    struct Case {
        const char* what;
        const char* table;
        const char* section;
        int found;
        std::vector<std::string> slots;  // 1..3 afterwards
    };
    const Case cases[] = {
        {"entry of the header's variant",
         "DCLTEXT 1 1\nKORA_DIALOG: kvcolor\n1 3 Colors\n",
         "kvcolor",
         1,
         {"", "", "Colors"}},
        {"another variant is ignored",
         "DCLTEXT 1 1\nKORA_DIALOG: kvcolor\n2 1 Farben\n1 2 Colors\n",
         "kvcolor",
         1,
         {"", "Colors", ""}},
        {"variant 2 chosen by the header",
         "DCLTEXT 1 2\nKORA_DIALOG: kvcolor\n2 1 Farben\n1 1 Colors\n",
         "kvcolor",
         1,
         {"Farben", "", ""}},
        {"a later entry replaces an earlier one",
         "DCLTEXT 1 1\nKORA_DIALOG: x\n1 1 old\n1 1 new\n",
         "x",
         1,
         {"new", "", ""}},
        {"slots outside 1..count are ignored",
         "DCLTEXT 1 1\nKORA_DIALOG: x\n1 0 zero\n1 4 four\n1 3 three\n",
         "x",
         1,
         {"", "", "three"}},
        {"the text after blanks and line ends",
         "DCLTEXT 1 1\nKORA_DIALOG: x\n1 2\n   Moved down  \n",
         "x",
         1,
         {"", "Moved down  ", ""}},
        {"other lines are skipped",
         "DCLTEXT 1 1\nKORA_DIALOG: x\n// comment\n1 1 one\nnot an entry\n1 2 two\n",
         "x",
         1,
         {"one", "two", ""}},
        {"the section ends at the next one",
         "DCLTEXT 1 1\nKORA_DIALOG: x\n1 1 one\nKORA_DIALOG: y\n1 2 two\n",
         "x",
         1,
         {"one", "", ""}},
        {"a later section", "DCLTEXT 1 1\nKORA_DIALOG: x\n1 1 one\nKORA_DIALOG: y\n1 2 two\n", "y", 1, {"", "two", ""}},
        {"a section name without a separator loses its first letter",
         "DCLTEXT 1 1\nKORA_DIALOG:Global\n1 1 OK\n",
         "Global",
         0,
         {"", "", ""}},
        {"version 2 finds the section but stores nothing",
         "DCLTEXT 2 1\nKORA_DIALOG: x\n1 1 one\n",
         "x",
         1,
         {"", "", ""}},
        {"a bad header touches nothing", "DCLTXT 1 1\nKORA_DIALOG: x\n1 1 one\n", "x", 0, {"keep", "keep", "keep"}},
        {"a variant of 0 touches nothing", "DCLTEXT 1 0\nKORA_DIALOG: x\n0 1 one\n", "x", 0, {"keep", "keep", "keep"}},
    };
    for (const Case& c : cases) {
        write_home("DCLTEXT.DAT", c.table);
        DialogTexts slots;
        // The mark tells a slot that was emptied from one that was never touched. A section that
        // is not found still empties the slots, while a bad header or a variant of 0 leaves them
        // alone.
        slots.fill("keep");
        // With a count of 3, slots 1 to 3 may change; slot 4 is checked below as the first one
        // beyond it.
        EXPECT_EQ(read_dialog_texts(std::string(kvtest::kHome) + "\\DCLTEXT.DAT", c.section, 3, slots), c.found)
            << c.what;
        EXPECT_EQ((std::vector<std::string>{slots[1], slots[2], slots[3]}), c.slots) << c.what;
        EXPECT_EQ(slots[4], "keep") << c.what << ": slots past the count stay";
    }
}

TEST_F(DialogFileTest, PlaceholdersAndTextsSwitchingAtEachDialogLine) {
    const std::string table = std::string(kGlobal) +
                              "KORA_DIALOG: first\n1 1 First title\n1 3 Colors\n"
                              "KORA_DIALOG: second\n1 1 Second title\n";
    // A dialog line is itself filled with the texts in force before it, and its own section counts
    // from the next line on. That is why the line opening "second" still gets "First title".
    const std::string dcl = generate(table,
                                     "top KORA_STR1 KORA_GBL1\n"
                                     "first:dialog { label = \"KORA_STR1\";\n"
                                     "  label = \"KORA_STR1\"; text = \"KORA_STR3\"; zero = \"KORA_STR0\";\n"
                                     "  six KORA_STR1 KORA_STR1 KORA_STR1 KORA_STR1 KORA_STR1 KORA_STR1\n"
                                     "  far KORA_STR51 KORA_GBL11 KORA_GBL2 KORA_STR\n"
                                     "second:dialog { label = \"KORA_STR1\";\n"
                                     "  label = \"KORA_STR1\"; missing = \"KORA_STR3\";\n"
                                     "none:dialog {\n"
                                     "  label = \"KORA_STR1\";\n");
    EXPECT_EQ(dcl,
              "top  OK\n"
              "first:dialog { label = \"\";\n"
              "  label = \"First title\"; text = \"Colors\"; zero = \"\";\n"
              "  six First title First title First title First title First title KORA_STR1\n"
              "  far KORA_STR51 KORA_GBL11 KORA_GBL2 KORA_STR\n"
              "second:dialog { label = \"First title\";\n"
              "  label = \"Second title\"; missing = \"\";\n"
              "none:dialog {\n"
              "  label = \"\";\n");
    EXPECT_NE(printed_.find("\nNew file:C:\\KORA\\koravix.dcl\n"), std::string::npos) << printed_;
}

TEST_F(DialogFileTest, PlaceholderPassesEndAtANumberOutOfRangeAndSearchInsertedTextAgain) {
    // Some texts hold placeholders themselves. KORA_STR2 becomes "see KORA_STR3" and in the next
    // pass "see three". KORA_STR5 brings itself back each time, so five passes leave five times
    // "again" and one placeholder.
    const std::string table =
        "DCLTEXT 1 1\n"
        "KORA_DIALOG: Global\n1 1 OK\n1 2 Cancel\n1 3 KORA_STR1\n"
        "KORA_DIALOG: d\n1 1 First\n1 2 see KORA_STR3\n1 3 three\n1 4 KORA_GBL2 too\n1 5 again KORA_STR5\n";
    struct Case {
        const char* what;
        const char* line;
        const char* filled;
    };
    // The order of the two kinds shows in cases f and h: a global placeholder brought by a dialog
    // text is still filled, but a dialog placeholder brought by a global text comes too late and
    // stays.
    const Case cases[] = {
        {"a number above the range ends the passes", "a KORA_STR99 KORA_STR1", "a KORA_STR99 KORA_STR1"},
        {"placeholders before it are filled", "b KORA_STR1 KORA_STR99 KORA_STR1", "b First KORA_STR99 KORA_STR1"},
        {"a negative number ends the passes", "c KORA_STR-1 KORA_STR1", "c KORA_STR-1 KORA_STR1"},
        {"no number ends the passes", "d KORA_STR KORA_STR1", "d KORA_STR KORA_STR1"},
        {"inserted text is searched again", "e KORA_STR2", "e see three"},
        {"a global placeholder a dialog text brings is filled", "f KORA_STR4", "f Cancel too"},
        {"a text that brings itself again stops after five passes", "g KORA_STR5",
         "g again again again again again KORA_STR5"},
        {"a dialog placeholder a global text brings stays", "h KORA_GBL3", "h KORA_STR1"},
        {"globals end at a number above 10 as well", "i KORA_GBL11 KORA_GBL1", "i KORA_GBL11 KORA_GBL1"},
    };
    // All cases share one template, one line each in the order of the array, so the results can be
    // read back in step with it.
    std::string templ = "d:dialog {\n";
    for (const Case& c : cases) templ += std::string(c.line) + "\n";
    const std::string dcl = generate(table, templ);
    // Skips the copied dialog line, which belongs to no case.
    std::size_t at = dcl.find('\n') + 1;
    for (const Case& c : cases) {
        const std::size_t end = dcl.find('\n', at);
        // Must stop the test: with npos, end + 1 would wrap to 0 and the next case would be
        // compared with the first line.
        ASSERT_NE(end, std::string::npos) << c.what;
        EXPECT_EQ(dcl.substr(at, end - at), c.filled) << c.what;
        at = end + 1;
    }
    // Nothing may follow the line of the last case.
    EXPECT_EQ(at, dcl.size());
}

TEST_F(DialogFileTest, LongLinesAreNeitherSplitNorCut) {
    const std::string long_text(100, 'x');
    const std::string table =
        std::string(kGlobal) + "KORA_DIALOG: d\n1 1 " + long_text + "\n1 2 " + std::string(150, 'y') + "\n";
    // Five placeholders are just what the passes of one line can fill; a sixth would stay and blur
    // what is tested here.
    const std::string templ_line =
        "  label = \"KORA_STR1 KORA_STR1 KORA_STR1 KORA_STR1 KORA_STR2\"; " + std::string(300, ' ') + "key = \"end\";";
    const std::string dcl = generate(table, "d:dialog {\n" + templ_line + "\n}\n");
    // Slot 2 was given 150 letters but only 100 arrive: a single text is limited to 100
    // characters, while the finished line of more than 800 is written whole.
    const std::string filled = "  label = \"" + long_text + " " + long_text + " " + long_text + " " + long_text + " " +
                               std::string(100, 'y') + "\"; " + std::string(300, ' ') + "key = \"end\";";
    EXPECT_EQ(dcl, "d:dialog {\n" + filled + "\n}\n");
}

TEST_F(DialogFileTest, WhenAFileIsMade) {
    // Nothing without the Global section, the template or the text table.
    EXPECT_EQ(generate("DCLTEXT 1 1\nKORA_DIALOG:Global\n1 1 OK\n", "a:dialog {}\n"), "<not written>");
    EXPECT_FALSE(home_has("koravix.dcl"));
    write_home("DCLTEXT.DAT", kGlobal);
    // The table is good by now, so the missing template is the only reason left for the 0.
    host_remove("C:\\KORA\\KORAVIX.ICL");
    EXPECT_EQ(make_dialog_file(), 0);
    EXPECT_FALSE(home_has("koravix.dcl"));
    // Neither refusal may print anything.
    EXPECT_EQ(printed_, "");

    // Made once; a koravix.dcl anywhere on the search path is left alone.
    EXPECT_EQ(generate(kGlobal, "a:dialog { label = \"KORA_GBL1\"; }\n"), "a:dialog { label = \"OK\"; }\n");
    write_home("KORAVIX.ICL", "changed:dialog {}\n");
    // 0 stands for "nothing made", not just for an error: the dialog file is there and the changed
    // template is not looked at.
    EXPECT_EQ(make_dialog_file(), 0);
    EXPECT_EQ(read_home("koravix.dcl"), "a:dialog { label = \"OK\"; }\n");
}

TEST_F(DialogFileTest, ALockedDialogFileIsReportedOnce) {
    write_home("DCLTEXT.DAT", kGlobal);
    write_home("KORAVIX.ICL", "a:dialog {}\n");
    const std::string out = std::string(kvtest::kHome) + "\\koravix.dcl";
    write_home("koravix.dcl", "old");
    ASSERT_EQ(host_set_file_in_use(out.c_str(), 1), RTNORM);
    const std::string templ = std::string(kvtest::kHome) + "\\KORAVIX.ICL";
    const std::string table = std::string(kvtest::kHome) + "\\DCLTEXT.DAT";
    // Called directly with its three paths, so that the test of whether a file is needed plays no
    // part. The second call checks that the alert is not repeated.
    EXPECT_EQ(write_dialog_file(templ, table, out), 0);
    EXPECT_EQ(write_dialog_file(templ, table, out), 0);
    host_set_file_in_use(out.c_str(), 0);
    // A refused write must not have emptied or shortened the old file.
    EXPECT_EQ(read_home("koravix.dcl"), "old");
    int alerts = 0;
    for (const std::string& line : host::transcript())
        if (line.find("koravix.dcl file is locked.") != std::string::npos) ++alerts;
    EXPECT_EQ(alerts, 1);
}

// A koravix.dcl that gives no dialogs (left empty by a write that failed in
// an earlier session) is made again; a good one is left alone.
TEST_F(DialogFileTest, AnEmptyDialogFileIsMadeAgain) {
    write_home("DCLTEXT.DAT", kGlobal);
    write_home("KORAVIX.ICL", "a:dialog { label = \"KORA_GBL1\"; }\n");
    // The file exists but holds no dialog, so a test for mere existence would wrongly leave it in
    // place.
    write_home("koravix.dcl", "");
    EXPECT_EQ(make_dialog_file(), 1) << printed_;
    EXPECT_EQ(read_home("koravix.dcl"), "a:dialog { label = \"OK\"; }\n");
    // The file just made is usable, so the second call finds nothing to do.
    EXPECT_EQ(make_dialog_file(), 0) << "made once";
}

// A dialog file that cannot be written is reported once with its name, and
// whatever stood there stays: here a link to a file that is not there,
// which the write must not create.
TEST_F(DialogFileTest, AFailedWriteIsReportedWithTheFileNameAndCreatesNothing) {
    write_home("DCLTEXT.DAT", kGlobal);
    write_home("KORAVIX.ICL", "a:dialog {}\n");
    const kvtest::TempDir outside("outside");
    const std::filesystem::path target = outside / "new_dcl";
    // The link's target does not exist. A plain open for writing would follow the link and create
    // new_dcl outside the home.
    std::filesystem::create_symlink(target, kvtest::home_file(root_.path(), "koravix.dcl"));
    EXPECT_EQ(make_dialog_file(), 0);
    EXPECT_EQ(make_dialog_file(), 0);
    EXPECT_FALSE(std::filesystem::exists(target));
    // is_symlink looks at the link itself whereas exists follows it, so the two checks together
    // show that the link is still there and still leads nowhere.
    EXPECT_TRUE(std::filesystem::is_symlink(kvtest::home_file(root_.path(), "koravix.dcl")));
    EXPECT_EQ(printed_.find("New file:"), std::string::npos) << printed_;
    int alerts = 0;
    for (const std::string& line : host::transcript())
        if (line.find("Cannot make new file \"C:\\KORA\\koravix.dcl\"") != std::string::npos) ++alerts;
    EXPECT_EQ(alerts, 1) << "once, however often a command asks";
}

// The text table is read once for the whole file: a table changed while
// the template is copied (here at the first line's step gate) changes
// nothing in the file.
TEST_F(DialogFileTest, TheTextTableIsReadOnceForAllDialogs) {
    write_home("DCLTEXT.DAT", std::string(kGlobal) + "KORA_DIALOG: first\n1 1 one\nKORA_DIALOG: second\n1 1 two\n");
    write_home("KORAVIX.ICL", "first:dialog {\n  KORA_STR1\nsecond:dialog {\n  KORA_STR1\n");
    int gates = 0;
    // The query is used only as a hook that runs in the middle of the copy; it answers 0 each
    // time, so the copy is not broken off.
    set_breaks_allowed(1);
    set_break_query({[&] {
                         // Only the first call changes the table. Both sections are already in use
                         // or still to come then, so a second reading would put "read again" into
                         // the second dialog.
                         if (++gates == 1)
                             write_home("DCLTEXT.DAT", std::string(kGlobal) +
                                                           "KORA_DIALOG: first\n1 1 one\nKORA_DIALOG: second\n"
                                                           "1 1 read again\n");
                         return 0;
                     },
                     [] { return 0; }});
    const int made = make_dialog_file();
    set_breaks_allowed(0);
    // The query refers to the local gates counter, so it has to be removed before the test
    // returns.
    set_break_query({});
    EXPECT_EQ(made, 1);
    // More than one gate proves that the copy went on after the table was changed; otherwise the
    // comparison below would show nothing.
    EXPECT_GT(gates, 1);
    EXPECT_EQ(read_home("koravix.dcl"), "first:dialog {\n  one\nsecond:dialog {\n  two\n");
}

}  // namespace
}  // namespace kv
