// Scripts as CAD users write them, run through kvhost --batch: answers end
// at a space or a line end, "-" command forms, the current units' input
// forms, LISP over several lines, leftover words, the end of the input
// inside a command, and the exit status naming the failed lines.
#include "tests/support/kvhost_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Outcome = kvtest::KvhostRun;

class Script : public ::testing::Test {
protected:
    // Runs the script text in batch mode on a new drawing, saving to out.dxf.
    Outcome run(const std::string& text) {
        const fs::path script = runner_.write("t.scr", text);
        return runner_.run({"--batch", "--script", script.string(), "-o", out_dxf().string()});
    }

    // The saved drawing's lines, trimmed.
    std::vector<std::string> saved() const {
        std::ifstream in(out_dxf());
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) {
            const auto b = l.find_first_not_of(" \r");
            const auto e = l.find_last_not_of(" \r");
            lines.push_back(b == std::string::npos ? "" : l.substr(b, e - b + 1));
        }
        return lines;
    }
    bool has_layer(const std::string& name) const {
        auto l = saved();
        for (std::size_t i = 0; i + 3 < l.size(); ++i) {
            if (l[i] == "0" && l[i + 1] == "LAYER") {
                for (std::size_t j = i + 2; j + 1 < l.size() && l[j] != "0"; j += 2) {
                    if (l[j] == "2" && l[j + 1] == name) return true;
                }
            }
        }
        return false;
    }
    std::string header_value(const std::string& var) const {
        auto l = saved();
        for (std::size_t i = 0; i + 2 < l.size(); ++i) {
            if (l[i] == var) return l[i + 2];
        }
        return "<none>";
    }
    std::string script_path() const { return (runner_.work() / "t.scr").string(); }
    fs::path out_dxf() const { return runner_.work() / "out.dxf"; }

    kvtest::KvhostRunner runner_;
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(Script, ASpaceOrALineEndEndsAnAnswer) {
    Outcome r =
        run("LAYER N NEWL1 \n"
            "ZOOM C 0,0 100\n"
            "(getvar \"VIEWSIZE\")\n"
            "-LAYER S NEWL1 \n"
            "LAYER N A\n"
            "\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(has(r.output, "Command: (getvar \"VIEWSIZE\")\n100.0\n")) << r.output;
    EXPECT_TRUE(has_layer("NEWL1"));
    EXPECT_TRUE(has_layer("A"));  // the empty line ended LAYER
    EXPECT_EQ(header_value("$CLAYER"), "NEWL1");
    EXPECT_FALSE(has(r.output, "Unknown command"));
}

TEST_F(Script, PointsAndDistancesInTheCurrentUnits) {
    Outcome r =
        run("(setvar \"LUNITS\" 4)\n"
            "ZOOM C 1'6\",2' 1'-6\"\n"
            "(getvar \"VIEWSIZE\")\n"
            "ZOOM C @5,5 18\"\n"
            "(getvar \"VIEWCTR\")\n"
            "ZOOM C 10<0 2'\n"
            "(getvar \"VIEWCTR\")\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(has(r.output, "Command: (getvar \"VIEWSIZE\")\n18.0\n")) << r.output;
    EXPECT_TRUE(has(r.output, "Command: (getvar \"VIEWCTR\")\n(23.0 29.0 0.0)\n")) << r.output;
    EXPECT_TRUE(has(r.output, "Command: (getvar \"VIEWCTR\")\n(10.0 0.0 0.0)\n")) << r.output;
}

TEST_F(Script, LispSpanningLinesIsOneExpression) {
    Outcome r =
        run("(setq total\n"
            "  (+ 1   ; a comment with a ) in it\n"
            "     \"no ) here\"))\n"
            "(defun c:twice (/ n)\n"
            "  (setq n 21)\n"
            "  (* n 2))\n"
            "(c:twice)\n");
    // The string makes the sum fail, once, as one expression.
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), ';'), 1) << r.output;
    EXPECT_TRUE(has(r.output, "\n42\n")) << r.output;
    EXPECT_FALSE(has(r.output, "extra right paren")) << r.output;
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.output, "t.scr:1: failed: (setq total")) << r.output;
}

TEST_F(Script, LeftoverWordsAreReportedAndFailedLinesNamed) {
    Outcome r =
        run("LAYER N L1  extra words\n"
            "(princ \"ok\")\n"
            "NOSUCH\n");
    EXPECT_TRUE(has_layer("L1"));
    EXPECT_TRUE(has(r.output, "Unknown command \"EXTRA\".")) << r.output;
    EXPECT_TRUE(has(r.output, "Unknown command \"WORDS\".")) << r.output;
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.output, "kvhost: " + script_path() + ":1: failed: LAYER N L1  extra words\n")) << r.output;
    EXPECT_TRUE(has(r.output, "kvhost: " + script_path() + ":3: failed: NOSUCH\n")) << r.output;
    EXPECT_FALSE(has(r.output, ":2: failed"));
}

// A command printing status lines as the module's load progress ("\r" and
// the line so far) and the installer's percentages (the line, then "\r")
// do, with a note between and a line cleared with spaces.
constexpr const char* kProgressLisp =
    "(defun C:PROGRESS ()\n"
    "  (princ \"\\rLoad.\") (princ \"\\rLoad..\") (princ \"\\rLoad...dims\") (princ \"\\n\")\n"
    "  (princ \"  10% a   \\r\") (princ \"  90% b   \\r\") (princ \"note\\n\")\n"
    "  (princ \"  95% c   \\r\") (princ \"          \\r\") (princ \"  99% d   \\r\")\n"
    "  (princ))\n";

TEST_F(Script, AStatusLineShowsOnlyItsLastStateOnce) {
    const fs::path lisp = runner_.write("progress.lsp", kProgressLisp);
    Outcome r = run("(load \"" + lisp.string() + "\")\nPROGRESS\nPROGRESS\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find('\r'), std::string::npos) << r.output;
    const std::string once = "Command: PROGRESS\nLoad...dims\n  90% b\nnote\n  99% d\nCommand: ";
    const auto first = r.output.find(once);
    ASSERT_NE(first, std::string::npos) << r.output;
    EXPECT_NE(r.output.find(once, first + 1), std::string::npos) << r.output;
    for (const char* gone : {"Load.\n", "Load..\n", "10%", "95%"}) EXPECT_FALSE(has(r.output, gone)) << gone;
}

TEST_F(Script, AHostCommandComesBeforeALispCommandOfTheSameName) {
    // An alias file may define C:ERASE; ERASE typed is still the host's, and
    // the LISP one runs when called by its own name.
    Outcome r =
        run("ARC 0,0 5,5 10,0\n"
            "(defun C:ERASE () (princ (strcat \"lisp \" \"erase ran\")) (princ))\n"
            "ERASE L \n"
            "(C:ERASE)\n");
    EXPECT_EQ(r.status, 0) << r.output;
    std::size_t runs = 0;
    for (std::size_t at = r.output.find("lisp erase ran"); at != std::string::npos;
         at = r.output.find("lisp erase ran", at + 1))
        ++runs;
    EXPECT_EQ(runs, 1u) << r.output;
    const auto lines = saved();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ARC"), 0) << r.output;
}

TEST_F(Script, TheEndOfTheScriptInsideACommandCancelsIt) {
    Outcome r = run("LAYER N X1");
    EXPECT_TRUE(has(r.output, "*Cancel*")) << r.output;
    EXPECT_FALSE(has_layer("X1"));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.output, "t.scr:1: failed: LAYER N X1")) << r.output;
}

}  // namespace
