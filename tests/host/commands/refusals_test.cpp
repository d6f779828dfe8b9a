// Commands as a user types them in a script, on the sample bracket: every
// refusal says why on the output, the question is asked again where a user
// expects it, and every option a prompt offers does what it says.
#include "tests/support/kvhost_runner.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// A row of kCases drives one run of kvhost on the sample bracket: the script is written to a file,
// run in batch mode, and the output is searched for the row's lines in their order. Rows share no
// state with each other, and a new behaviour is covered by adding a row, with no new test body.
struct ScriptCase {
    // Ends up in the generated test's name, so gtest accepts only letters, digits and underscores
    // here, and two rows may not share a name.
    const char* name;
    // Each newline is one press of Enter, and an empty line is an empty answer: in
    // "MOVE\nL\n\nQ\n" it ends the selection before Q is offered as a point. A line in parentheses
    // is evaluated as Lisp, so its printed value shows the state the command left behind, not just
    // its messages.
    const char* script;
    // Whole output lines that must come in this order (others may come between).
    std::vector<const char*> lines;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of ScriptCase.
// Without it a failing row would be printed as raw bytes.
std::ostream& operator<<(std::ostream& os, const ScriptCase& c) { return os << c.name; }

// The final values are chosen to prove which answers were kept. In arc_collinear only the third
// point is refused: with 310,10 in its place the circle through 300,0 and 300,10 has its centre at
// (305,5), so the first two points survived. In zoom_extents_and_window a 100 by 50 window gives a
// view height of 75 because the width decides, while a 40 by 40 window gives 40 because the height
// does.
const ScriptCase kCases[] = {
    // Refusals, their messages and the question asked again.
    {"zoom_unknown_answer",
     "ZOOM\nQQ\nA\n(getvar \"VIEWSIZE\")\n",
     {"Point or option keyword required.",
      "Specify corner of window, enter a scale factor (nX or n), or [All/Center/Extents/Previous/Scale/Window]: A",
      "71.3438"}},
    {"zoom_no_previous", "ZOOM\nP\n", {"No previous view saved.", "*Invalid*"}},
    {"ucs_unknown_option",
     "UCS\nFOO\nO\n10,10\n(getvar \"UCSORG\")\n",
     {"Invalid option keyword.", "Specify new origin point <0,0,0>: 10,10", "(10.0 10.0 0.0)"}},
    {"arc_collinear",
     "ARC\n300,0\n300,10\n300,20\n310,10\n(cdr (assoc 10 (entget (entlast))))\n",
     {"The three points lie in a line: no arc passes through them.", "Specify end point of arc: 310,10",
      "(305.0 5.0 0.0)"}},
    {"arc_not_a_point",
     "ARC\nX\n0,0\nQ\n5,5\n10,0\n(cdr (assoc 40 (entget (entlast))))\n",
     {"Point or option keyword required.", "Specify start point of arc or [Center]: 0,0",
      "Point or option keyword required.", "5.0"}},
    {"layer_set_missing",
     "LAYER\nS\nNOSUCH\nHOLES\n\n(getvar \"CLAYER\")\n",
     {"Layer NOSUCH not found.", "Enter layer name to make current: HOLES", "\"HOLES\""}},
    {"layer_freeze_current",
     "LAYER\nF\nOUTLINE,HOLES\n\n(cdr (assoc 70 (tblsearch \"LAYER\" \"HOLES\")))\n",
     {"Cannot freeze the current layer.", "1"}},
    {"layer_unknown_option",
     "LAYER\nBOGUS\nN\nL1\n\n(cdr (assoc 2 (tblsearch \"LAYER\" \"L1\")))\n",
     {"Invalid option keyword.", "\"L1\""}},
    {"layer_no_match",
     "LAYER\nON\nNO*MATCH\nDIMS\n\n",
     {"No matching layer(s) found for NO*MATCH.", "Enter name list of layer(s): DIMS"}},
    {"layer_bad_colour",
     "LAYER\nC\n300\n2\nHOLES\n\n(cdr (assoc 62 (tblsearch \"LAYER\" \"HOLES\")))\n",
     {"Requires a color number from 1 to 255 or a standard color name.", "2"}},
    {"insert_unknown_block",
     "BLOCK\nSQ\n0,0\nL\n\nINSERT\nNOSUCH\nSQ\n10,10\n2\n1\n0\n(cdr (assoc 2 (entget (entlast))))\n",
     {"Block NOSUCH not found.", "Enter block name: SQ", "\"SQ\""}},
    {"explode_non_uniform",
     "BLOCK\nSQ\n0,0\nL\n\nINSERT\nSQ\n10,10\n2\n1\n0\nEXPLODE\nL\n\n(cdr (assoc 0 (entget (entlast))))\n",
     {"Cannot explode a block inserted with unequal or negative X, Y and Z scales.", "\"INSERT\""}},
    {"change_bad_layer_keeps_colour",
     "CHANGE\n47,25\n\nP\nC\n1\nLA\nNOSUCH\nOUTLINE\n\n(cdr (assoc 62 (entget (handent \"3E\"))))\n"
     "(cdr (assoc 8 (entget (handent \"3E\"))))\n",
     {"Layer NOSUCH not found.", "New value: OUTLINE", "1", "\"OUTLINE\""}},
    {"change_bad_property",
     "CHANGE\n47,25\n\nP\nQ\nC\n3\n\n(cdr (assoc 62 (entget (handent \"3E\"))))\n",
     {"Invalid option keyword.", "3"}},
    {"select_bad_word", "SELECT\nQQ\nALL\n\n", {"*Invalid selection*", "Select objects: ALL", "10 found"}},
    {"undo_back_without_mark", "UNDO\nB\n", {"No mark to go back to.", "*Invalid*"}},
    {"undo_unknown_option",
     "UNDO\nXX\nM\n",
     {"Invalid option keyword.",
      "Enter the number of operations to undo or [Auto/Control/BEgin/End/Mark/Back] <1>: M"}},
    {"insert_zero_scale",
     "BLOCK\nSQ\n0,0\nL\n\nINSERT\nSQ\n10,10\n0\n2\n\n0\n(cdr (assoc 42 (entget (entlast))))\n",
     {"Requires a nonzero scale factor.", "Enter X scale factor <1>: 2", "2.0"}},
    {"block_redefinition_declined", "BLOCK\nSQ\n0,0\nL\n\nBLOCK\nSQ\nN\n", {"Block SQ is kept as it was."}},
    {"move_needs_a_point", "MOVE\nL\n\nQ\n0,0\n1,0\n", {"Point required.", "Specify base point or displacement: 0,0"}},
    {"pedit_not_a_polyline", "PEDIT\n47,25\n", {"That object is not a POLYLINE.", "*Invalid*"}},
    {"dim_unknown_word",
     "DIM\nBOGUS\nDIMSCALE\nX\n2\nE\n(getvar \"DIMSCALE\")\n",
     {"Unknown dimensioning command BOGUS.", "Requires a number.", "2.0"}},
    {"dimstyle_unknown_style",
     "DIMSTYLE\nQ\nR\nNOSUCH\nSTANDARD\n",
     {"Invalid option keyword.", "Dimension style NOSUCH not found.",
      "Enter a dimension style name or <select dimension>: STANDARD"}},
    // A release-12 drawing without a style table still has STANDARD.
    {"dimstyle_standard_without_table",
     "DIMSTYLE\nR\nSTANDARD\n(getvar \"DIMSTYLE\")\n",
     {"Enter a dimension style name or <select dimension>: STANDARD", "Command: (getvar \"DIMSTYLE\")",
      "\"STANDARD\""}},
    // Options the prompts offer.
    {"zoom_center_magnifies", "ZOOM\nC\n40,25\n60\nZOOM\nC\n\n2X\n(getvar \"VIEWSIZE\")\n", {"30.0"}},
    {"zoom_main_prompt_scale_and_previous",
     "ZOOM\nC\n40,25\n60\nZOOM\n2X\n(getvar \"VIEWSIZE\")\nZOOM\nP\n(getvar \"VIEWSIZE\")\nZOOM\nS\n.5x\n(getvar "
     "\"VIEWSIZE\")\n",
     {"30.0", "60.0", "120.0"}},
    {"zoom_extents_and_window",
     "ZOOM\nE\n(getvar \"VIEWCTR\")\nZOOM\n0,0\n100,50\n(getvar \"VIEWCTR\")\n(getvar \"VIEWSIZE\")\n"
     "ZOOM\nW\n0,0\n40,40\n(getvar \"VIEWSIZE\")\n",
     {"(32.4375 18.375 0.0)", "(50.0 25.0 0.0)", "75.0", "40.0"}},
    {"ucs_zaxis",
     "UCS\nZ\n0,0\n1,0,0\n(getvar \"UCSXDIR\")\n(getvar \"UCSYDIR\")\n",
     {"(0.0 1.0 0.0)", "(0.0 0.0 1.0)"}},
    {"ucs_3point",
     "UCS\nN\n3\n5,5\n5,6\n4,5\n(getvar \"UCSORG\")\n(getvar \"UCSXDIR\")\n(getvar \"UCSYDIR\")\n",
     {"(5.0 5.0 0.0)", "(0.0 1.0 0.0)", "(-1.0 0.0 0.0)"}},
    {"arc_center_options",
     "ARC\nC\n100,100\n110,100\n100,110\n(cdr (assoc 51 (entget (entlast))))\n"
     "ARC\n200,0\nE\n210,0\n205,0\n(cdr (assoc 50 (entget (entlast))))\n"
     "ARC\n300,0\nC\n305,0\n310,0\n(cdr (assoc 40 (entget (entlast))))\n",
     // Lists carry angles in radians: 90 and 180 degrees.
     {"1.5708", "3.14159", "5.0"}},
    {"layer_list_and_comma_new",
     "LAYER\nN\nA1,B1\n?\n*1\n\n",
     {"Layer name                       State       Color   Linetype",
      "A1                               On          7       CONTINUOUS",
      "B1                               On          7       CONTINUOUS"}},
    {"select_remove_and_add",
     "SELECT\nALL\nR\nC\n-1000,-1000\n1000,1000\nA\nL\n\n",
     {"10 found", "Remove objects: C", "10 found, 10 removed, 0 total", "Select objects: L", "1 found"}},
    {"change_point_line_and_circle",
     "CHANGE\n30,50\n\n40,60\n(cdr (assoc 10 (entget (handent \"3C\"))))\n"
     "CHANGE\n47,25\n\n45,25\n(cdr (assoc 40 (entget (handent \"3E\"))))\n",
     {"(40.0 60.0 0.0)", "10.0"}},
};

class Refusals : public ::testing::TestWithParam<ScriptCase> {};

// Lines are compared whole, so an expected "1" is met only by a line that is just 1, never by one
// that merely contains the digit.
TEST_P(Refusals, OutputShowsIt) {
    const ScriptCase& c = GetParam();
    kvtest::KvhostRunner runner;
    const std::string script = runner.write("case.scr", c.script).string();
    // KV_SOURCE_DIR is a macro the build has to define; the drawing is found through it.
    const kvtest::KvhostRun run =
        runner.run({"--batch", "--script", script, std::string(KV_SOURCE_DIR) + "/samples/bracket.dxf"});
    std::vector<std::string> have;
    std::istringstream in(run.output);
    // A last line without a line end is still delivered by getline. Trailing blanks and carriage
    // returns are cut because they do not show in the expected text.
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        have.push_back(line);
    }
    auto at = have.begin();
    // The loop variable is a string built from the table's pointer, so it can be trimmed like the
    // output without touching the table.
    for (std::string want : c.lines) {
        while (!want.empty() && want.back() == ' ') want.pop_back();
        at = std::find(at, have.end(), want);
        // Has to be an ASSERT: going on after a miss would move the iterator beyond end().
        ASSERT_NE(at, have.end()) << "missing (in this order): \"" << want << "\"\noutput:\n" << run.output;
        // Stepping past the match makes a line listed twice need two occurrences: arc_not_a_point
        // expects the same refusal once for X and once for Q.
        ++at;
    }
    // An answer that no prompt took would be read as a command, so this catches a script that fell
    // out of step with the prompts even if its lines were all found. It searches for a substring,
    // which "Unknown dimensioning command BOGUS." does not contain.
    EXPECT_EQ(run.output.find("Unknown command"), std::string::npos) << run.output;
}

// Naming the tests after their rows gives Scripts/Refusals.OutputShowsIt/zoom_no_previous, which a
// gtest filter can pick; the default would be the row's index, which shifts when a row is
// inserted.
INSTANTIATE_TEST_SUITE_P(Scripts, Refusals, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
