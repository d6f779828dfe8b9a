// The installer's helpers and edits called directly: path forms, dir.txt
// names, alias lines, search-path lines, the ACAD.LSP block and the menu's
// pull-down numbers.
#include "installer/common/file_list.h"
#include "installer/common/install_state.h"
#include "installer/common/install_text.h"
#include "installer/common/menu_merge.h"
#include "installer/common/startup_files.h"
#include "tests/installer/installer_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kvi {
namespace {

using testing::InstallerTest;

// Feeds the installer's helpers small inputs and checks their return codes and exact output. The
// first three tests call string functions on tables of cases. The later ones use InstallerTest:
// they write a file under the temporary root by its Windows-style path, run an edit on it and
// compare what is read back byte for byte. Return codes are particular to a function, so the
// tables hold the expected code beside the expected text. edit_acad_bat also depends on
// install_state().install_mode, which the test must set before the call.
TEST(InstallPaths, JoinsCutsAndLispForms) {
    struct Case {
        const char* dir;
        const char* name;
        const char* joined;
    };
    // The result is upper-cased and has no trailing separator, so a folder given with or without
    // one joins the same way: "c:\a\" and "c:\a" with "b.txt" both give C:\A\B.TXT. An empty
    // folder adds no leading separator, and a drive root shrinks to "C:".
    const Case joins[] = {{"c:\\acad\\", "", "C:\\ACAD"},
                          {"", "x.dat", "X.DAT"},
                          {"c:\\a", "b.txt", "C:\\A\\B.TXT"},
                          {"c:\\a\\", "b.txt", "C:\\A\\B.TXT"},
                          {"C:\\", "", "C:"}};
    for (const auto& c : joins) EXPECT_EQ(join_install_path(c.dir, c.name), c.joined) << c.dir << " + " << c.name;

    // The folder of a path is cut at its last separator, not before a dot
    // inside a folder name.
    EXPECT_EQ(directory_of("c:\\dir.x\\file.txt"), "C:\\DIR.X");
    // With no separator to cut at, the whole name comes back upper-cased, not an empty string. A
    // caller cannot use an empty result to detect a bare file name.
    EXPECT_EQ(directory_of("acad.mnu"), "ACAD.MNU");
    EXPECT_EQ(lisp_path_of("c:\\koravix"), "c:/koravix/");
    // The closing slash is added without looking at what is there, so a folder that already ends
    // in a separator gets two. Pass the form join_install_path returns, which has none.
    EXPECT_EQ(lisp_path_of("c:\\koravix\\"), "c:/koravix//");
    // The result is a zero-based offset, so 0 is a match at the start and -1 means no match.
    // Testing it as a truth value would turn both round.
    EXPECT_EQ(find_text_nocase("Set Acad=X", "SET ACAD="), 0);
    EXPECT_EQ(find_text_nocase("abc", "x"), -1);
    EXPECT_EQ(substitute_placeholder("(load \"[]kv.lsp\")", "C:/KORAVIX/"), "(load \"C:/KORAVIX/kv.lsp\")");
    // Both <> and [] are placeholders, but one call fills one of them: here <> becomes X and the
    // later [] stays as text.
    EXPECT_EQ(substitute_placeholder("a <> b []", "X"), "a X b []");
    // The value is made into a LISP string literal: quotes are put round it, backslashes are
    // doubled and inner quotes get a backslash, so C:\MY "X" reads back unchanged when LISP loads
    // the line.
    EXPECT_EQ(lisp_quoted("C:\\MY \"X\"\\K.ARX"), "\"C:\\\\MY \\\"X\\\"\\\\K.ARX\"");
}

// A name from dir.txt is joined to a folder, so it has to stay below that folder. Leading
// separators, drive letters and steps to the parent are refused, with either kind of slash and
// also in the middle of a name.
TEST(InstallPaths, ListNamesThatMayBeJoined) {
    // A trailing backslash is accepted because the list marks folders that way. ". .\x" is refused
    // although a space parts the dots, while "..foo" passes because it is an ordinary name that
    // happens to begin with two dots.
    const std::pair<const char*, bool> cases[] = {{"KORAVIX.DCL", true},     {"SAMPLES\\CRANK.DWG", true},
                                                  {"SAMPLES\\", true},       {"..\\..\\x", false},
                                                  {"C:\\WINDOWS\\x", false}, {"\\x", false},
                                                  {"/etc/passwd", false},    {"a\\..\\..\\b", false},
                                                  {"a/../b", false},         {"c:x", false},
                                                  {". .\\x", false},         {"..foo", true}};
    for (const auto& [name, safe] : cases) EXPECT_EQ(is_safe_list_name(name), safe) << name;
}

TEST(InstallAliases, KvcomLinesBecomeDefunsOfPlainNamesOnly) {
    // The command must match as a whole word, in any case, and comes out in capitals, while the
    // alias keeps its own case. Blanks inside the alias are dropped, so "D 2" gives D2. KVDIM as
    // an alias of itself is refused, since C:KVDIM would then call itself without end. The last
    // alias is refused for its length, 33 characters.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"._KVDIM D", "(defun C:D()(C:KVDIM))"},
        {"._kvdim d", "(defun C:d()(C:KVDIM))"},
        {"._KVDIM KVDIM", std::nullopt},
        {"//._KVDIM D", std::nullopt},
        {";._KVDIM D", std::nullopt},
        {"._KVDIMX D", std::nullopt},
        {"._KVDIM D 2", "(defun C:D2()(C:KVDIM))"},
        {"._KVDIM", std::nullopt},
        {"._KVVAR v-1_x", "(defun C:v-1_x()(C:KVVAR))"},
        // Code pasted into the defun would run at start-up: refused.
        {"._KVDIM x()(command \"_.SHELL\")(defun C:y", std::nullopt},
        {"._KVDIM a(b", std::nullopt},
        {"._KVDIM ABCDEFGHIJABCDEFGHIJABCDEFGHIJABC", std::nullopt},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(install_alias_line_to_defun(line), expected) << line;
}

TEST_F(InstallerTest, SearchPathLinesGainAndLoseTheDirectory) {
    struct Case {
        const char* before;
        const char* removed;
        const char* added;
        // 0 means the directory was put into a line, 10 that no ACAD= line was found to take it.
        int add_result;
    };
    // In the second case removal also matches the entry written with a closing backslash, leaving
    // X;Y, and adding then puts the directory in front: C:\KORAVIX;X;Y. In the fourth the blank
    // before the equals sign is accepted, and just the first of the two ACAD lines changes. In the
    // last, removal drops the product's own KORAVIX.KORAVISTA line, and adding leaves the file
    // alone.
    const Case cases[] = {
        {"ACAD=C:\\KORAVIX;C:\\ACADR13\\SUPPORT\r\n", "ACAD=C:\\ACADR13\\SUPPORT\r\n",
         "ACAD=C:\\KORAVIX;C:\\ACADR13\\SUPPORT\r\n", 0},
        {"ACAD=X;C:\\KORAVIX\\;Y\n", "ACAD=X;Y\n", "ACAD=C:\\KORAVIX;X;Y\n", 0},
        {"[x]\nACAD=\n", "[x]\nACAD=\n", "[x]\nACAD=C:\\KORAVIX;\n", 0},
        {"ACAD =A;B\nACAD=\n", "ACAD =A;B\nACAD=\n", "ACAD =C:\\KORAVIX;A;B\nACAD=\n", 0},
        {"KORAVIX.KORAVISTA=1\nOTHER=1\n", "OTHER=1\n", "OTHER=1\n", 10},
    };
    for (const auto& c : cases) {
        write("C:\\ACAD\\ACAD.INI", c.before);
        // Removal returns 9 in all these cases, also where there was nothing to take out. Adding
        // then works on the file removal left, so the third column follows from the second, not
        // from the first.
        EXPECT_EQ(remove_from_search_path("C:\\ACAD\\ACAD.INI", "C:\\KORAVIX", false), 9);
        EXPECT_EQ(read("C:\\ACAD\\ACAD.INI"), c.removed) << c.before;
        EXPECT_EQ(add_to_search_path("C:\\ACAD\\ACAD.INI", "C:\\KORAVIX", false), c.add_result) << c.before;
        EXPECT_EQ(read("C:\\ACAD\\ACAD.INI"), c.added) << c.before;
    }
    // Already first in the path: nothing changes.
    write("C:\\ACAD\\ACAD.INI", "ACAD=C:\\KORAVIX;Y\n");
    // Code 3 tells this apart from 0, where the file was rewritten.
    EXPECT_EQ(add_to_search_path("C:\\ACAD\\ACAD.INI", "C:\\KORAVIX", false), 3);
    // ACAD.BAT: installing twice leaves one copy.
    write("C:\\ACAD.BAT", "@echo off\r\nSET ACAD=C:\\ACAD\\SUPPORT\r\nACAD %1\r\n");
    // The mode decides the direction of edit_acad_bat: 1 puts the directory into the SET ACAD
    // line, 0 takes it out again. It is shared state, which the fixture resets between tests.
    install_state().install_mode = 1;
    EXPECT_EQ(edit_acad_bat("C:\\KORAVIX", "C:\\ACAD.BAT"), 0);
    EXPECT_EQ(edit_acad_bat("C:\\KORAVIX", "C:\\ACAD.BAT"), 0);
    EXPECT_EQ(read("C:\\ACAD.BAT"), "@echo off\r\nSET ACAD=C:\\KORAVIX;C:\\ACAD\\SUPPORT\r\nACAD %1\r\n");
    install_state().install_mode = 0;
    // Removal reports 99 and brings back the original text, with its CRLF line ends. The next call
    // names a file that does not exist and gets 2.
    EXPECT_EQ(edit_acad_bat("C:\\KORAVIX", "C:\\ACAD.BAT"), 99);
    EXPECT_EQ(read("C:\\ACAD.BAT"), "@echo off\r\nSET ACAD=C:\\ACAD\\SUPPORT\r\nACAD %1\r\n");
    EXPECT_EQ(edit_acad_bat("C:\\KORAVIX", "C:\\NONE.BAT"), 2);
}

// The opening and closing lines are matched in full. A comment that merely starts with ";;;
// Koravista" belongs to the user, as the tips line below shows, so changing this text means
// changing LSP.TXT and the code that looks for it as well.
const std::string kFirst = ";;; Koravista: the lines from here to the closing Koravista line belong to the product.";
const std::string kLast = ";;; Koravista end";
// The block ends with its own line end, which goes with it on removal. Otherwise "(a)" plus the
// block would leave an extra blank line behind.
const std::string kBlock = kFirst + "\r\n(load \"x\")\r\n" + kLast + "\r\n";

TEST_F(InstallerTest, StartupBlockComesOutWholeAndNothingElse) {
    struct Case {
        std::string before;
        std::optional<std::string> after;  // nullopt: the file is deleted
        // 99 means no unpaired line remains, which includes a file that had no block at all. 4
        // means an opening or closing line without its partner was left in place, even if a whole
        // block was removed beside it.
        int result;
    };
    // In the last case the second opening line starts the pairing afresh: the closing line pairs
    // with the nearest opening line above it, so that block goes and the first opening line stays
    // with (u). A closing line that stands above an opening one makes no pair.
    const Case cases[] = {
        {kBlock, std::nullopt, 99},
        {"(a)\n" + kBlock, "(a)\n", 99},
        {kBlock + "(user)\n(more)", "(user)\n(more)", 99},
        {"\r\n" + kBlock + "\r\n", "\r\n\r\n", 99},  // blank user lines are lines too
        {"(nothing of ours)\n", "(nothing of ours)\n", 99},
        // A user's line that starts like the product's lines is the user's.
        {"(u1)\n" + kBlock + "(setq after 1)\n;;; Koravista tips: type KVDIM\n(setq last 1)\n",
         "(u1)\n(setq after 1)\n;;; Koravista tips: type KVDIM\n(setq last 1)\n", 99},
        // Two whole blocks: both go, the user's lines between them stay.
        {kBlock + "(setq between 1)\n" + kBlock + "(u)\n", "(setq between 1)\n(u)\n", 99},
        // Half a block is reported and left as it is.
        {kFirst + "\n(load \"x\")\n(u)\n", kFirst + "\n(load \"x\")\n(u)\n", 4},
        {"(u)\n" + kLast + "\n", "(u)\n" + kLast + "\n", 4},
        {kLast + "\n(u)\n" + kFirst + "\n", kLast + "\n(u)\n" + kFirst + "\n", 4},
        // A whole block beside a half one: the whole one goes.
        {kFirst + "\n(u)\n" + kBlock + "(v)\n", kFirst + "\n(u)\n(v)\n", 4},
    };
    for (const auto& c : cases) {
        write("C:\\ACAD\\ACAD.LSP", c.before);
        EXPECT_EQ(remove_acad_lsp_block("C:\\ACAD\\ACAD.LSP"), c.result) << c.before;
        // The file is deleted when nothing but the block was in it. Two blank lines are enough to
        // keep it.
        if (c.after) {
            EXPECT_EQ(read("C:\\ACAD\\ACAD.LSP"), *c.after) << c.before;
        } else {
            EXPECT_FALSE(exists("C:\\ACAD\\ACAD.LSP")) << c.before;
        }
    }
}

TEST_F(InstallerTest, StartupBlockIsAddedUnlessAWholeOrHalfBlockIsThere) {
    // The template comes from the source tree, so the test also fails if LSP.TXT and the marker
    // lines above drift apart.
    write("C:\\KORAVIX\\LSP.TXT",
          kvtest::read_text(std::filesystem::path(KV_SOURCE_DIR) / "support" / "installer" / "LSP.TXT"));
    install_state().install_mode = 1;
    // The template's placeholder is filled with the folder in LISP form, C:/KORAVIX/. The block
    // goes to the top of the file, and the user's text follows with its bytes unchanged, even
    // without a final line end.
    const std::string installed = kFirst + "\r\n(setq kora-startup \"C:/KORAVIX/KVACAD.LSP\")\r\n" +
                                  "(if (findfile kora-startup) (load kora-startup))\r\n" + kLast + "\r\n";
    struct Case {
        std::string before;
        std::string after;
        // 0 means the file holds one whole block afterwards, 4 that half a block was found, and 1
        // that the file carries the PROTECTED line and was not touched.
        int result;
    };
    const std::string half = kFirst + "\r\n(setq kora-startup \"C:/KORAVIX/KVACAD.LSP\")\r\n(u)\r\n";
    const Case cases[] = {
        // A user's line naming the product does not stand for the block.
        {"; load the Koravista aliases by hand\r\n(u)", installed + "; load the Koravista aliases by hand\r\n(u)", 0},
        {"(u)\r\n", installed + "(u)\r\n", 0},
        // Installing again leaves one block.
        {installed + "(u)\r\n", installed + "(u)\r\n", 0},
        // Half a block is left for the user to mend, not doubled.
        {half, half, 4},
        {"; AutoCAD PROTECTED\r\n", "; AutoCAD PROTECTED\r\n", 1},
    };
    for (const auto& c : cases) {
        write("C:\\ACAD\\ACAD.LSP", c.before);
        // The second argument is the folder that holds ACAD.LSP, whereas remove_acad_lsp_block
        // takes the path of the file itself. The template is read from the first folder.
        EXPECT_EQ(edit_acad_lsp("C:\\KORAVIX", "C:\\ACAD"), c.result) << c.before;
        EXPECT_EQ(read("C:\\ACAD\\ACAD.LSP"), c.after) << c.before;
    }
    // A template that is not the block is not put into ACAD.LSP: removal
    // could not find it again.
    write("C:\\KORAVIX\\LSP.TXT", ";;; Koravista start\r\n(load \"x\")\r\n");
    write("C:\\ACAD\\ACAD.LSP", "(u)\r\n");
    // The template is checked before the user's file is written, so -3 goes with an unchanged
    // ACAD.LSP.
    EXPECT_EQ(edit_acad_lsp("C:\\KORAVIX", "C:\\ACAD"), -3);
    EXPECT_EQ(read("C:\\ACAD\\ACAD.LSP"), "(u)\r\n");
}

// These are the product's own items, and removal takes the section out while it holds nothing
// else. The text has no ***POP line, so a test can put it under the number it needs.
const std::string kSection =
    "**KORAVISTA\n[Koravista]\n[Change a Dimension]^C^CKVDIM\n[Settings...]^C^CKVSET\n[Colours...]^C^CKVCOLOR\n"
    "[Demo...]^C^CKVDEMO\n[Help]^C^CKVHELP\n[About Koravista]^C^CKVABOUT\n";

TEST_F(InstallerTest, PullDownNumberAndBlockRemoval) {
    // A slot in use holds its own index and a free one holds -1, so {1, 2} gives -1, 1, 2, -1 and
    // so on.
    auto slots_with = [](std::initializer_list<int> used) {
        PopSlots s;
        s.fill(-1);
        for (int n : used) s[static_cast<std::size_t>(n)] = n;
        return s;
    };
    // With 1 to 8 in use the next number, 9, is taken. With 13 to 16 also in use the choice is 12,
    // the highest free number, not 2. An empty table gives 1, not 0, and a full one gives -1.
    EXPECT_EQ(choose_pop_number(slots_with({1, 2, 3, 4, 5, 6, 7, 8})), 9);
    EXPECT_EQ(choose_pop_number(slots_with({1, 13, 14, 15, 16})), 12);
    EXPECT_EQ(choose_pop_number(slots_with({})), 1);
    EXPECT_EQ(choose_pop_number(slots_with({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})), -1);

    // A product block at pull-down 9 frees 9; an absurd number is bounded.
    write("C:\\ACAD\\ACAD.MNU", "***POP1\n[File]\n***POP99999999999999999999999\n[x]\n***POP9\n" + kSection);
    PopSlots slots;
    slots.fill(-1);
    // One call edits the file and records the pull-down numbers still in use. The caller fills the
    // slots with -1 first, so that numbers not found read as free.
    EXPECT_EQ(remove_menu_block("C:\\ACAD\\ACAD.MNU", slots), 99);
    EXPECT_EQ(read("C:\\ACAD\\ACAD.MNU"), "***POP1\n[File]\n***POP99999999999999999999999\n[x]\n");
    EXPECT_EQ(slots[1], 1);
    EXPECT_EQ(slots[9], -1);
    EXPECT_EQ(choose_pop_number(slots), 2);
}

TEST_F(InstallerTest, MenuKeepsEveryUserItemThatNamesTheProduct) {
    struct Case {
        std::string before;
        std::string after;
        int result;
        std::vector<int> used;  // the pull-down numbers left in use
    };
    // The last item of POP1 names the product and runs one of its commands, yet it is the user's.
    // Deciding by a line's text alone would delete it.
    const std::string user =
        "***MENUGROUP=ACAD\n***POP1\n[File]\n[New]^C^CNEW\n[Open]^C^COPEN\n"
        "[Koravista help]^C^CKVHELP\n***POP2\n[Edit]\n[Undo]^C^CU\n***POP3\n[View]\n";
    const Case cases[] = {
        {user, user, 99, {1, 2, 3}},
        {user + "***POP4\n" + kSection, user, 99, {1, 2, 3}},
        // The user's own pull-down after the product's keeps its number.
        {user + "***POP4\n" + kSection + "***POP5\n[Mine]\n[Koravista notes]^C^CNOTES\n",
         user + "***POP5\n[Mine]\n[Koravista notes]^C^CNOTES\n",
         99,
         {1, 2, 3, 5}},
        // An item the user put into the product's pull-down: the section is
        // the user's now, reported and kept whole.
        {user + "***POP4\n**KORAVISTA\n[Koravista]\n[Mine]^C^CMINE\n[About Koravista]^C^CKVABOUT\n",
         user + "***POP4\n**KORAVISTA\n[Koravista]\n[Mine]^C^CMINE\n[About Koravista]^C^CKVABOUT\n",
         4,
         {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        write("C:\\ACAD\\ACAD.MNU", c.before);
        PopSlots slots;
        slots.fill(-1);
        EXPECT_EQ(remove_menu_block("C:\\ACAD\\ACAD.MNU", slots), c.result) << c.before;
        EXPECT_EQ(read("C:\\ACAD\\ACAD.MNU"), c.after) << c.before;
        // The whole table is compared, so a number wrongly marked as used fails the test as much
        // as a missing one.
        PopSlots expected;
        expected.fill(-1);
        for (int n : c.used) expected[static_cast<std::size_t>(n)] = n;
        EXPECT_EQ(slots, expected) << c.before;
    }

    // The product's pull-down takes a number of its own beside the user's
    // item, and removal gives the menu back to the byte.
    std::string mnu_txt = kvtest::read_text(std::filesystem::path(KV_SOURCE_DIR) / "support" / "installer" / "MNU.TXT");
    write("C:\\KORAVIX\\MNU.TXT", mnu_txt);
    write("C:\\ACAD\\ACAD.MNU", user);
    PopSlots slots;
    slots.fill(-1);
    // There is no block to remove yet. The call is made for its second effect, recording 1, 2 and
    // 3 as used, which the append below needs in order to choose 4.
    ASSERT_EQ(remove_menu_block("C:\\ACAD\\ACAD.MNU", slots), 99);
    EXPECT_EQ(append_menu_template("C:\\KORAVIX", "C:\\ACAD\\ACAD.MNU", slots), 2);
    // The template starts with a seven-character ***POP header, which is swapped for the chosen
    // number. The replace changes mnu_txt itself, which is fine because the file was written
    // earlier.
    EXPECT_EQ(read("C:\\ACAD\\ACAD.MNU"), user + mnu_txt.replace(0, 7, "***POP4"));
    slots.fill(-1);
    EXPECT_EQ(remove_menu_block("C:\\ACAD\\ACAD.MNU", slots), 99);
    EXPECT_EQ(read("C:\\ACAD\\ACAD.MNU"), user);
}

TEST_F(InstallerTest, ListReadingKeepsAtMostTheLimitAndMeasures) {
    std::string list = "   0 SAMPLES\\\n   0 README\nnot a number\n   1 KORAVIX.DCL\n";
    for (int i = 0; i < 300; ++i) list += "  5 F" + std::to_string(i) + "\n";
    write("C:\\SRC\\dir.txt", list);
    // With measuring on, the size on disk replaces the listed one, so KORAVIX.DCL goes from 1 to
    // 2500. README has no file beside the list and comes out as 1 instead of 0.
    write("C:\\SRC\\KORAVIX.DCL", std::string(2500, 'x'));
    const FileList l = read_file_list("C:\\SRC\\dir.txt", true);
    ASSERT_EQ(l.entries.size(), static_cast<std::size_t>(kMaxListEntries));
    EXPECT_TRUE(l.entries[0].directory);
    EXPECT_FALSE(l.entries[1].directory);
    EXPECT_EQ(l.entries[1].listed_size, 1);
    EXPECT_EQ(l.entries[2].listed_size, 2500);
    // A skipped line and the entries beyond the limit do not count as a refused name.
    EXPECT_TRUE(l.refused_name.empty());
}

}  // namespace
}  // namespace kvi
