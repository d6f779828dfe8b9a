// The installer's helpers and edits called directly: path forms, dir.txt
// names, alias lines, search-path lines, the ACAD.LSP block and the menu's
// pull-down numbers.
#include "installer/common/file_list.h"
#include "installer/common/install_state.h"
#include "installer/common/install_text.h"
#include "installer/common/menu_merge.h"
#include "installer/common/startup_files.h"
#include "tests/installer/installer_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kvi {
namespace {

using testing::InstallerTest;

TEST(InstallPaths, JoinsCutsAndLispForms) {
    struct Case {
        const char* dir;
        const char* name;
        const char* joined;
    };
    const Case joins[] = {{"c:\\acad\\", "", "C:\\ACAD"},
                          {"", "x.dat", "X.DAT"},
                          {"c:\\a", "b.txt", "C:\\A\\B.TXT"},
                          {"c:\\a\\", "b.txt", "C:\\A\\B.TXT"},
                          {"C:\\", "", "C:"}};
    for (const auto& c : joins) EXPECT_EQ(join_install_path(c.dir, c.name), c.joined) << c.dir << " + " << c.name;

    // The folder of a path is cut at its last separator, not before a dot
    // inside a folder name.
    EXPECT_EQ(directory_of("c:\\dir.x\\file.txt"), "C:\\DIR.X");
    EXPECT_EQ(directory_of("acad.mnu"), "ACAD.MNU");
    EXPECT_EQ(lisp_path_of("c:\\koravix"), "c:/koravix/");
    EXPECT_EQ(lisp_path_of("c:\\koravix\\"), "c:/koravix//");
    EXPECT_EQ(find_text_nocase("Set Acad=X", "SET ACAD="), 0);
    EXPECT_EQ(find_text_nocase("abc", "x"), -1);
    EXPECT_EQ(substitute_placeholder("(load \"[]kv.lsp\")", "C:/KORAVIX/"), "(load \"C:/KORAVIX/kv.lsp\")");
    EXPECT_EQ(substitute_placeholder("a <> b []", "X"), "a X b []");
    EXPECT_EQ(lisp_quoted("C:\\MY \"X\"\\K.ARX"), "\"C:\\\\MY \\\"X\\\"\\\\K.ARX\"");
}

TEST(InstallPaths, ListNamesThatMayBeJoined) {
    const std::pair<const char*, bool> cases[] = {{"KORAVIX.DCL", true},     {"SAMPLES\\CRANK.DWG", true},
                                                  {"SAMPLES\\", true},       {"..\\..\\x", false},
                                                  {"C:\\WINDOWS\\x", false}, {"\\x", false},
                                                  {"/etc/passwd", false},    {"a\\..\\..\\b", false},
                                                  {"a/../b", false},         {"c:x", false},
                                                  {". .\\x", false},         {"..foo", true}};
    for (const auto& [name, safe] : cases) EXPECT_EQ(is_safe_list_name(name), safe) << name;
}

TEST(InstallAliases, KvcomLinesBecomeDefunsOfPlainNamesOnly) {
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
        int add_result;
    };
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
        EXPECT_EQ(remove_from_search_path("C:\\ACAD\\ACAD.INI", "C:\\KORAVIX", false), 9);
        EXPECT_EQ(read("C:\\ACAD\\ACAD.INI"), c.removed) << c.before;
        EXPECT_EQ(add_to_search_path("C:\\ACAD\\ACAD.INI", "C:\\KORAVIX", false), c.add_result) << c.before;
        EXPECT_EQ(read("C:\\ACAD\\ACAD.INI"), c.added) << c.before;
    }
    // Already first in the path: nothing changes.
    write("C:\\ACAD\\ACAD.INI", "ACAD=C:\\KORAVIX;Y\n");
    EXPECT_EQ(add_to_search_path("C:\\ACAD\\ACAD.INI", "C:\\KORAVIX", false), 3);
    // ACAD.BAT: installing twice leaves one copy.
    write("C:\\ACAD.BAT", "@echo off\r\nSET ACAD=C:\\ACAD\\SUPPORT\r\nACAD %1\r\n");
    install_state().install_mode = 1;
    EXPECT_EQ(edit_acad_bat("C:\\KORAVIX", "C:\\ACAD.BAT"), 0);
    EXPECT_EQ(edit_acad_bat("C:\\KORAVIX", "C:\\ACAD.BAT"), 0);
    EXPECT_EQ(read("C:\\ACAD.BAT"), "@echo off\r\nSET ACAD=C:\\KORAVIX;C:\\ACAD\\SUPPORT\r\nACAD %1\r\n");
    install_state().install_mode = 0;
    EXPECT_EQ(edit_acad_bat("C:\\KORAVIX", "C:\\ACAD.BAT"), 99);
    EXPECT_EQ(read("C:\\ACAD.BAT"), "@echo off\r\nSET ACAD=C:\\ACAD\\SUPPORT\r\nACAD %1\r\n");
    EXPECT_EQ(edit_acad_bat("C:\\KORAVIX", "C:\\NONE.BAT"), 2);
}

TEST_F(InstallerTest, AcadLspBlockComesOutAndTheFileGoesOnlyWhenNothingElseIsLeft) {
    const std::string block = ";;; Koravista start\r\n(load \"x\")\r\n;;; Koravista end\r\n";
    struct Case {
        std::string before;
        std::optional<std::string> after;  // nullopt: the file is deleted
    };
    const Case cases[] = {
        {block, std::nullopt},
        {"(a)\n" + block, "(a)\n"},
        {block + "(user)\n(more)", "(user)\n(more)"},
        {"\r\n" + block + "\r\n", "\r\n\r\n"},  // blank user lines are lines too
        {"(nothing of ours)\n", "(nothing of ours)\n"},
    };
    for (const auto& c : cases) {
        write("C:\\ACAD\\ACAD.LSP", c.before);
        EXPECT_EQ(remove_acad_lsp_block("C:\\ACAD\\ACAD.LSP"), 99);
        if (c.after) {
            EXPECT_EQ(read("C:\\ACAD\\ACAD.LSP"), *c.after) << c.before;
        } else {
            EXPECT_FALSE(exists("C:\\ACAD\\ACAD.LSP")) << c.before;
        }
    }
}

TEST_F(InstallerTest, PullDownNumberAndBlockRemoval) {
    auto slots_with = [](std::initializer_list<int> used) {
        PopSlots s;
        s.fill(-1);
        for (int n : used) s[static_cast<std::size_t>(n)] = n;
        return s;
    };
    EXPECT_EQ(choose_pop_number(slots_with({1, 2, 3, 4, 5, 6, 7, 8})), 9);
    EXPECT_EQ(choose_pop_number(slots_with({1, 13, 14, 15, 16})), 12);
    EXPECT_EQ(choose_pop_number(slots_with({})), 1);
    EXPECT_EQ(choose_pop_number(slots_with({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})), -1);

    // A product block at pull-down 9 frees 9; an absurd number is bounded.
    write("C:\\ACAD\\ACAD.MNU",
          "***POP1\n[File]\n***POP99999999999999999999999\n[x]\n***POP9\n**KORAVISTA\n[a]\n[About Koravista]\n");
    PopSlots slots;
    slots.fill(-1);
    EXPECT_EQ(remove_menu_block("C:\\ACAD\\ACAD.MNU", slots), 99);
    EXPECT_EQ(read("C:\\ACAD\\ACAD.MNU"), "***POP1\n[File]\n***POP99999999999999999999999\n[x]\n");
    EXPECT_EQ(slots[1], 1);
    EXPECT_EQ(slots[9], -1);
    EXPECT_EQ(choose_pop_number(slots), 2);
}

TEST_F(InstallerTest, ListReadingKeepsAtMostTheLimitAndMeasures) {
    std::string list = "   0 SAMPLES\\\n   0 README\nnot a number\n   1 KORAVIX.DCL\n";
    for (int i = 0; i < 300; ++i) list += "  5 F" + std::to_string(i) + "\n";
    write("C:\\SRC\\dir.txt", list);
    write("C:\\SRC\\KORAVIX.DCL", std::string(2500, 'x'));
    const FileList l = read_file_list("C:\\SRC\\dir.txt", true);
    ASSERT_EQ(l.entries.size(), static_cast<std::size_t>(kMaxListEntries));
    EXPECT_TRUE(l.entries[0].directory);
    EXPECT_FALSE(l.entries[1].directory);
    EXPECT_EQ(l.entries[1].listed_size, 1);
    EXPECT_EQ(l.entries[2].listed_size, 2500);
    EXPECT_TRUE(l.refused_name.empty());
}

}  // namespace
}  // namespace kvi
