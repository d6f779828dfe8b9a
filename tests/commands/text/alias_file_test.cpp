// KVCOM.LSP written from KVCOM.DAT: one definition per plain alias, lines that
// give nothing, an alias that would paste code into the file refused with its
// line number, the last line without a line end, and the failure codes.
#include "commands/text/alias_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ads_sysvars.h"
#include "foundation/core/console_output.h"
#include "foundation/paths/search_paths.h"
#include "host/files/path_map.h"
#include "host/sysvars/sysvar_table.h"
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
        host::set_drawing_directory("");
        // The host takes its session variables from the drawing on the first
        // query; let that happen before a test sets its own.
        resbuf first{};
        if (ads_getvar("ACADVER", &first) == RTNORM && first.restype == RTSTR) std::free(first.resval.rstring);
        host::sysvar_put("DWGPREFIX", host::VarValue::of_string(""));
        reset_search_paths();
        set_print_sink([this](std::string_view text) { printed_ += text; });
    }
    void TearDown() override {
        set_print_sink({});
        host::set_drawing_directory("");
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

// A line longer than the reader's 256 characters is one line: a comment
// stays a comment however long (its tail once became a definition), an
// alias line that long is refused, and the lines after it keep their
// numbers. A NUL in a refused line is shown, not left to end the report.
TEST_F(AliasFileTest, ALongLineIsOneLineAndLineNumbersCountTheFile) {
    const std::string comment = "// " + std::string(253, 'x') + "._KVDIM fromcomment";
    const std::string long_alias = "._KVDIM " + std::string(300, 'a');
    write("C:\\KORA\\KVCOM.DAT",
          comment + "\r\n" + long_alias + "\n._KVVER v\n" + std::string("._KVDIM a\0b\n", 12) + "._KVDIM last");
    EXPECT_EQ(write_alias_lisp(), 1);
    EXPECT_EQ(read("C:\\KORA\\KVCOM.LSP"),
              ";:: Koravista V3.1 Start\n;\n(defun C:last()(C:KVDIM))\n;\n;:: Koravista V3.1 End \n");
    EXPECT_EQ(printed_, "KVCOM.DAT: line 2 refused, it is longer than 256 characters: " + long_alias.substr(0, 256) +
                            "...\n"
                            "KVCOM.DAT: line 3 refused, KVVER is not a command that can have an alias: ._KVVER v\n"
                            "KVCOM.DAT: line 4 refused, the alias is not a plain name: ._KVDIM a?b\n");
}

// KVLOAD takes KVCOM.DAT from the support path or the home directory only,
// and writes KVCOM.LSP there: a drawing's folder (searched first by the
// host) neither supplies the aliases nor has its own KVCOM.LSP replaced.
TEST_F(AliasFileTest, TheDrawingsFolderNeitherSuppliesNorReceivesTheAliases) {
    host::set_drawing_directory("D:\\PROJ\\");
    host::sysvar_put("DWGPREFIX", host::VarValue::of_string("D:\\PROJ\\"));
    host_mkdir("D:\\PROJ");
    const std::string project_lsp = "; the project's own KVCOM.LSP\n";
    write("D:\\PROJ\\KVCOM.DAT", "._KVDIM save\n._KVHELP erase\n");
    write("D:\\PROJ\\KVCOM.LSP", project_lsp);
    const std::string dd = ";:: Koravista V3.1 Start\n;\n(defun C:dd()(C:KVDIM))\n;\n;:: Koravista V3.1 End \n";

    EXPECT_EQ(write_alias_lisp(), -1) << "the drawing's KVCOM.DAT is not the user's";
    EXPECT_EQ(host_exists("C:\\KORA\\KVCOM.LSP"), 0);

    write("C:\\KORA\\KVCOM.DAT", "._KVDIM dd\n");
    EXPECT_EQ(write_alias_lisp(), 1);
    EXPECT_EQ(read("C:\\KORA\\KVCOM.LSP"), dd);

    // On the support path: taken from there, and written beside it.
    host_remove("C:\\KORA\\KVCOM.DAT");
    host_remove("C:\\KORA\\KVCOM.LSP");
    host_mkdir("C:\\ACAD");
    host_mkdir("C:\\ACAD\\SUPPORT");
    write("C:\\ACAD\\SUPPORT\\KVCOM.DAT", "._KVDIM dd\n");
    EXPECT_EQ(write_alias_lisp(), 1);
    EXPECT_EQ(read("C:\\ACAD\\SUPPORT\\KVCOM.LSP"), dd);
    EXPECT_EQ(read("D:\\PROJ\\KVCOM.LSP"), project_lsp);
}

// A KVCOM.LSP that cannot be written is reported with its name and stays
// as it was.
TEST_F(AliasFileTest, AFailedWriteIsReportedAndLeavesTheOldFile) {
    write("C:\\KORA\\KVCOM.DAT", "._KVDIM dd\n");
    write("C:\\KORA\\KVCOM.LSP", "(old)\n");
    host_set_file_in_use("C:\\KORA\\KVCOM.LSP", 1);
    EXPECT_EQ(write_alias_lisp(), -3);
    host_set_file_in_use("C:\\KORA\\KVCOM.LSP", 0);
    EXPECT_EQ(read("C:\\KORA\\KVCOM.LSP"), "(old)\n");
    EXPECT_EQ(printed_, "Cannot write \"C:\\KORA\\KVCOM.LSP\": the file is in use.\n");
}

}  // namespace
}  // namespace kv
