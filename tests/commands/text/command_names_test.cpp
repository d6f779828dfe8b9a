// KVCOM.DAT read into the name tables and keyword menus: command and keyword
// aliases, the filtering of an alias, lines that are ignored, the last line
// without a line end, over-long aliases and the first-alias rule of the menus.
#include "commands/text/command_names.h"

#include <gtest/gtest.h>

#include <string>

#include "commands/text/command_aliases.h"
#include "foundation/messages/messages.h"
#include "foundation/paths/search_paths.h"
#include "host_files.h"
#include "tests/support/foundation/module_home.h"
#include "tests/support/temp_dir.h"

namespace kv {
namespace {

std::string alias_of(const std::vector<CommandAlias>& table, const std::string& name) {
    for (const CommandAlias& row : table) {
        if (row.builtin == name) return row.alias;
    }
    return "<absent>";
}

class CommandNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        kvtest::install_module_home(root_.path());
        reset_search_paths();
        reset_messages();
        reset_command_aliases();
    }
    void TearDown() override {
        reset_command_aliases();
        reset_messages();
        reset_search_paths();
    }
    static void write_dat(const std::string& bytes) {
        ASSERT_TRUE(kvtest::write_host_file("C:\\KORA\\KVCOM.DAT", bytes));
    }
    kvtest::TempDir root_;
};

TEST_F(CommandNamesTest, WithoutAliasFileEveryNameIsItsOwnAlias) {
    load_command_names();
    ASSERT_EQ(command_aliases().size(), kAliasCommandCount);
    ASSERT_EQ(keyword_aliases().size(), kAliasKeywordCount);
    for (const CommandAlias& row : command_aliases()) EXPECT_EQ(row.alias, row.builtin);
    EXPECT_EQ(keyword_menus().pick_loop, "Undo rEdo Redraw History Movie Kvtips kvOrig Clean ?");
    EXPECT_EQ(keyword_menus().value_prompt, "Undo rEdo Redraw History Movie Kvtips Dimdec ?");
    EXPECT_EQ(variables_menu_text(), "kvasGeo/kvasDim/kvBlock/kvPoly/kvUser/kvLen/kvAng/kvSCale/? ");
    EXPECT_EQ(commands_menu_text(), "kvDim/kvSet/kvOrig/kvColor/kvAbout/kvVar/? ");
}

TEST_F(CommandNamesTest, AliasFileFillsTablesAndMenus) {
    write_dat(
        "._KVDIM dd\n"
        "._kvset ss\n"      // lower case: not a command name
        "._KVLEN  l en\n"   // blanks are dropped
        "._KVLENLO lo;w\n"  // a ";" ends the alias
        "._KVORIG o!r?g\n"  // other characters are dropped
        "_Undo u\n"
        "_Undo back\n"  // the table takes the later one, the menus the first
        "_kvDim d\n"
        "._KVSET " +
        std::string(33, 's') +
        "\n"               // too long for its slot: refused
        "_Redraw\n"        // no alias at all
        "KVPOLY p\n"       // neither form
        "._KVCOLOR col");  // the last line has no line end
    load_command_names();
    const auto& commands = command_aliases();
    EXPECT_EQ(alias_of(commands, "KVDIM"), "dd");
    EXPECT_EQ(alias_of(commands, "KVSET"), "KVSET");
    EXPECT_EQ(alias_of(commands, "KVLEN"), "len");
    EXPECT_EQ(alias_of(commands, "KVLENLO"), "lo");
    EXPECT_EQ(alias_of(commands, "KVORIG"), "org");
    EXPECT_EQ(alias_of(commands, "KVPOLY"), "KVPOLY");
    EXPECT_EQ(alias_of(commands, "KVCOLOR"), "col");
    EXPECT_EQ(alias_of(keyword_aliases(), "Undo"), "back");
    EXPECT_EQ(alias_of(keyword_aliases(), "Redraw"), "Redraw");

    EXPECT_EQ(keyword_menus().pick_loop, "u rEdo Redraw History Movie Kvtips kvOrig Clean ?");
    EXPECT_EQ(keyword_menus().value_prompt, "u rEdo Redraw History Movie Kvtips Dimdec ?");
    EXPECT_EQ(commands_menu_text(), "d/kvSet/kvOrig/kvColor/kvAbout/kvVar/? ");
    EXPECT_EQ(keyword_matches("back", "Undo"), 0);
    EXPECT_EQ(keyword_matches("d", "kvDim"), 0);
    EXPECT_NE(keyword_matches("dd", "kvDim"), 0);

    // Messages name the user's commands.
    std::string text = "Type KVDIM, then KVCOLOR.";
    apply_aliases(100, text);
    EXPECT_EQ(text, "Type dd, then col.");
}

TEST_F(CommandNamesTest, AliasThatWouldOverfillAMenuKeepsTheKeyword) {
    const std::string long_alias(32, 'k');
    // Four 32-character aliases fit the command menu; the fifth would pass
    // its 135 characters.
    write_dat("_kvDim " + long_alias + "\n_kvSet " + long_alias + "\n_kvOrig " + long_alias + "\n_kvColor " +
              long_alias + "\n_kvAbout " + long_alias + "\n");
    load_command_names();
    const std::string& menu = commands_menu_text();
    EXPECT_LE(menu.size(), kMenuSlotChars);
    EXPECT_NE(menu.find("kvAbout"), std::string::npos) << menu;
    EXPECT_EQ(menu.find("kvDim"), std::string::npos) << menu;
}

TEST_F(CommandNamesTest, ParseTellsCommandAndKeywordLinesApart) {
    struct Case {
        const char* line;
        int result;
        const char* name;
        const char* alias;
    };
    const Case cases[] = {
        {"._KVDIM dd", 1, "KVDIM", "dd"}, {"._KVDIM d_d", 1, "KVDIM", "d_d"},
        {"_Undo u_x", 1, "Undo", "ux"},  // "_" only in a command alias
        {"_Undo a,b", 1, "Undo", "a,b"},  {"._KVDIMM x", 0, "", ""},
        {"._KVDIM", 0, "", ""},           {"_undo u", 0, "", ""},
        {".KVDIM dd", 0, "", ""},         {"", 0, "", ""},
    };
    for (const Case& c : cases) {
        std::string name, alias;
        EXPECT_EQ(parse_alias_line(c.line, name, alias), c.result) << c.line;
        if (c.result == 1) {
            EXPECT_EQ(name, c.name) << c.line;
            EXPECT_EQ(alias, c.alias) << c.line;
        }
    }
}

}  // namespace
}  // namespace kv
