// KVCOM.LSP written from KVCOM.DAT: one definition per plain alias, lines that
// give nothing, an alias that would paste code into the file refused with its
// line number, the last line without a line end, and the failure codes.
#include "commands/text/alias_file.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/paths/search_paths.h"
#include "foundation/runtime/console_output.h"
#include "host_files.h"
#include "tests/support/foundation/module_home.h"
#include "tests/support/temp_dir.h"

namespace kv {
namespace {

TEST(AliasLine, DefinitionOnlyForAPlainAliasOfAKnownCommand) {
    struct Case {
        const char* line;
        AliasLine result;
        const char* definition;
    };
    const Case cases[] = {
        {"._KVDIM dd", AliasLine::Definition, "(defun C:dd()(C:KVDIM))"},
        {"._KVLEN  l en", AliasLine::Definition, "(defun C:len()(C:KVLEN))"},
        {"._KVLENLO lo", AliasLine::Definition, "(defun C:lo()(C:KVLENLO))"},
        {"._KVUNPROP up-1_x", AliasLine::Definition, "(defun C:up-1_x()(C:KVUNPROP))"},
        {"._KVDIM dd\r", AliasLine::Definition, "(defun C:dd()(C:KVDIM))"},
        {"._KVDIM KVDIM", AliasLine::Nothing, ""},      // never a call of itself
        {"._kvdim dd", AliasLine::UnknownCommand, ""},  // names are exact
        {"._KVVER v", AliasLine::UnknownCommand, ""},   // not a command with an alias
        {"._KVLIST ll", AliasLine::UnknownCommand, ""},
        {"._KVDIMX dd", AliasLine::UnknownCommand, ""},
        {"._ dd", AliasLine::UnknownCommand, ""},
        {"._KVDIM ", AliasLine::NoAlias, ""},
        {"._KVDIM", AliasLine::NoAlias, ""},
        {"._KVDIM\r", AliasLine::NoAlias, ""},
        {"_Undo u", AliasLine::Nothing, ""},
        {"KVDIM dd", AliasLine::Nothing, ""},
        {"._KVDIM x()(command \"_.SHELL\" \"rm\"))(defun C:y", AliasLine::Refused, ""},
        {"._KVDIM a(b", AliasLine::Refused, ""},
        {"._KVDIM a\"b", AliasLine::Refused, ""},
        {"._KVDIM a;b", AliasLine::Refused, ""},
        {"._KVDIM a.b", AliasLine::Refused, ""},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(alias_line_to_defun(c.line, out), c.result) << c.line;
        if (c.result == AliasLine::Definition) {
            EXPECT_EQ(out, c.definition) << c.line;
        }
    }
    std::string out;
    EXPECT_EQ(alias_line_to_defun("._KVDIM " + std::string(32, 'a'), out), AliasLine::Definition);
    EXPECT_EQ(alias_line_to_defun("._KVDIM " + std::string(33, 'a'), out), AliasLine::Refused);
}

class AliasFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        kvtest::install_module_home(root_.path());
        reset_search_paths();
        set_print_sink([this](std::string_view text) { printed_ += text; });
    }
    void TearDown() override {
        set_print_sink({});
        reset_search_paths();
    }
    static void write(const char* path, const std::string& bytes) {
        ASSERT_TRUE(kvtest::write_host_file(path, bytes)) << path;
    }
    static std::string read(const char* path) { return kvtest::read_host_file(path); }
    kvtest::TempDir root_;
    std::string printed_;
};

TEST_F(AliasFileTest, WritesOneDefinitionPerAliasAndRefusesCode) {
    write("C:\\KORA\\KVCOM.DAT",
          "// my aliases\n"
          "; ._KVSET commented\n"
          "._KVDIM dd\n"
          "._KVTIPS x()(command \"_.SHELL\" \"rm\"))(defun C:y\n"
          "_Undo u\n"
          "._KVCOLOR col");
    EXPECT_EQ(write_alias_lisp(), 2);
    EXPECT_EQ(read("C:\\KORA\\KVCOM.LSP"),
              ";:: Koravista V3.1 Start\n;\n(defun C:dd()(C:KVDIM))\n(defun C:col()(C:KVCOLOR))\n;\n"
              ";:: Koravista V3.1 End \n");
    EXPECT_EQ(printed_,
              "KVCOM.DAT: line 4 refused, the alias is not a plain name: "
              "._KVTIPS x()(command \"_.SHELL\" \"rm\"))(defun C:y\n");
}

// Every command alias line that gives no definition is reported with its
// number and why; comments, keyword aliases and an alias that names its own
// command are not.
TEST_F(AliasFileTest, ReportsEveryRefusedAliasLine) {
    write("C:\\KORA\\KVCOM.DAT",
          "._KVLIST ll\n"
          "._KVVER v v\n"
          "._kvdim dd\n"
          "._KVDIM\r\n"
          "._KVDIM KVDIM\n"
          "_Undo u\n"
          "// ._KVBAD x\n"
          "._KVSET s\n");
    EXPECT_EQ(write_alias_lisp(), 1);
    EXPECT_EQ(printed_,
              "KVCOM.DAT: line 1 refused, KVLIST is not a command that can have an alias: ._KVLIST ll\n"
              "KVCOM.DAT: line 2 refused, KVVER is not a command that can have an alias: ._KVVER v v\n"
              "KVCOM.DAT: line 3 refused, kvdim is not a command that can have an alias (command names are "
              "written in capitals): ._kvdim dd\n"
              "KVCOM.DAT: line 4 refused, no alias follows KVDIM: ._KVDIM\n");
}

TEST_F(AliasFileTest, ReplacesAnEarlierFileAndReportsWhatIsMissing) {
    EXPECT_EQ(write_alias_lisp(), -1);
    EXPECT_EQ(host_exists("C:\\KORA\\KVCOM.LSP"), 0);

    write("C:\\KORA\\KVCOM.DAT", "._KVDIM dd\n");
    write("C:\\KORA\\KVCOM.LSP", "(old definitions that must go)\n");
    EXPECT_EQ(write_alias_lisp(), 1);
    EXPECT_EQ(read("C:\\KORA\\KVCOM.LSP"),
              ";:: Koravista V3.1 Start\n;\n(defun C:dd()(C:KVDIM))\n;\n;:: Koravista V3.1 End \n");

    host_set_file_in_use("C:\\KORA\\KVCOM.LSP", 1);
    EXPECT_EQ(write_alias_lisp(), -3);
    host_set_file_in_use("C:\\KORA\\KVCOM.LSP", 0);
}

}  // namespace
}  // namespace kv
