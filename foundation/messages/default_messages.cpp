// The built-in texts of the numbered messages and the comment block that heads
// the message file; the texts are the system's own and are used as they stand.
#include "foundation/messages/default_messages.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace kv {
namespace {

// Supplies message texts by number and builds the comment block for the head of the message file.
// The two halves share no data: default_message searches a constant table of number and text
// pairs, while message_file_comments joins a constant array of lines and adds the line endings.
// Both return a fresh string and change no state, so they can be called in any order and as often
// as needed.
struct DefaultText {
    // The key that callers pass, such as 34 for the off-plane message in ucs_frame.cpp. Changing a
    // number here makes such a caller show another text or the unknown form, so a new message
    // needs an unused number.
    int number;
    // Must not be null, because default_message builds a std::string straight from it. The marks
    // <> and [] are part of the text and are returned unfilled.
    const char* text;
};

// Numbers without an entry (90 to 101, 111 to 120, 125 to 140, 165 to 169)
// answer "[n]unknown".
constexpr DefaultText kDefaultTexts[] = {
    {1, "Select another object to modify: "},
    {2, "Select objects for editing: "},
    {3, "Select new origin point: "},
    {4, "Select object to modify: "},
    {5, "Cannot modify part origin( All layers locked ). "},
    {6, "Enter length <>: "},
    {7, "Enter angle <>: "},
    {8, "Enter diameter <>: "},
    {9, "Enter radius <>: "},
    {10, "WARNING: User-specified text will be REPLACED by the actual dimension value. "},
    {11, "WARNING: User text will not be removed from this dimension."},
    {12, "WARNING: Dimension value different from geometry size <>."},
    {13, "Cannot change dimension, part may need cleanup."},
    {14, "Undo to use geometry size."},
    {15, "Press RETURN to continue."},
    {16, "Dimension cannot be increment of 90 degrees."},
    {17, "Dimension reset between 0 and 360 degrees."},
    {18, "Angle dimension cannot exceed 180 degrees."},
    {19, "Dimension cannot be changed, <>objects on a locked layer."},
    {20, "Dimension cannot be changed, dependent dimension."},
    {21, "Dimension cannot be changed, over constrained."},
    {22, "*Cancel*"},
    {23, "dims"},
    {24, "curves"},
    {25, "constraints"},
    {26, "Load"},
    {27, "Reload"},
    {28, "loaded"},
    {29, "No objects loaded."},
    {30, "Insufficient memory to complete editing:"},
    {31, "Try selecting smaller area of objects."},
    {32, "<> objects too small will be deleted. "},
    {33, "<> redundant objects will be deleted. "},
    {34, "<> objects were ignored because they are not in XY plane of current UCS. "},
    {35, " "},
    {36, "New value for"},
    {37, "Colors reset to default values."},
    {38, "Tolerances reset to default values."},
    {39, "Variables and tolerances reset to default values."},
    {40, "Colors, variables and tolerances reset to default values."},
    {41, "New value for KVASGEO <>: "},
    {42, "New value for KVASDIM <>: "},
    {43, "New value for KVBLOCK <>: "},
    {44, "New value for KVPOLY <>: "},
    {45, "New value for KVUSR <>: "},
    {46, "New value for KVERROR <>: "},
    {47, "New value for KVLEN <>: "},
    {48, "New value for KVLENLO <>: "},
    {49, "New value for KVANG <>: "},
    {50, "New value for KVSCALE <>: "},
    {51, "New value for KVDVARS <>: "},
    {52, "Requires 0 or 1 only."},
    {53, "Requires positive values only."},
    {54, "Changed KVLEN <>: "},
    {55, "Non-default settings active: "},
    {56, "Koravista COMMANDS:"},
    {57, "  KVDIM:    Edit dimensions and parametric geometry."},
    {58, "  KVDEMO:   Run Koravista demo or open sample files."},
    {59, "  KVSET:    Dialog box to set variables and tolerances."},
    {60, "  KVORIG:   Select a new part origin."},
    {61, "  KVCOLOR:  Dialog box to set colors."},
    {62, "  KVABOUT:  Koravista's About Dialog box."},
    {63, "  KVVAR:    Display and change Koravista variables."},
    {64, "  KVCOM:    Display and excute Koravista commands."},
    {65, "Koravista RESET COMMANDS:"},
    {66, "  KVRESCOL: Reset colors."},
    {67, "  KVRESTOL: Reset tolerances."},
    {68, "  KVRESVAR: Reset variables and tolerances."},
    {69, "  KVRESALL: Reset colors, variables and tolerances."},
    {70, "Koravista VARIABLES:"},
    {71, "  KVASGEO: <> Associate all geometry of equal size."},
    {72, "  KVASDIM: <> Associate all dimensions of equal size."},
    {73, "  KVBLOCK: <> Process blocks."},
    {74, "  KVPOLY:  <> Process polylines."},
    {75, "  KVUSER:  <> Replace user text with dimension value."},
    {76, "Koravista TOLERANCES:"},
    {77, "  KVLEN:   <> Length tolerance."},
    {78, "  KVANG:   <> Angle tolerance."},
    {79, "1 object selected."},
    {80, "[] of [] objects selected."},
    {81, "Solver:"},
    {82, "+/-"},
    {83, "You cannot run Koravista with AutoCAD Releases before R13_c4."},
    {84, "Check with your AutoCAD dealer for a free upgrade to AutoCAD R13_c4."},
    {85, "Release [] []."},
    {86, "Undo []"},
    {87, "rEdo []"},
    {88, "Redraw"},
    {89, "Dimension Change History:"},
    {102, "Nothing to redo: "},
    {103, "Nothing to undo: "},
    {104, "Cannot change origin once a dimension has been changed."},
    {105, "Error <> loading file DIALOG_NAME <>."},
    {106, "No objects to clean."},
    {107, "Cleaned <> objects."},
    {108, "New value for DIMDEC <>: "},
    {109, "*Invalid command option*"},
    {110, "Expects a dimension value or []."},
    {121, "Open:[]."},
    {122, "Cannot find:[]."},
    {123, "crank.dwg"},
    {124, " "},
    {141, "[] command alias(es) created."},
    {142, "Restart AutoCAD now to activate commands."},
    {143, "KVCOM.DAT file not found."},
    {144, "KVCOM.DAT file did not open."},
    {145, "KVCOM.LSP file did not open for write."},
    {146, "No change."},
    {147, "  KVORDER:  Change creation order of AutoCAD objects."},
    {148, "  KVREF:    Change selected dimensions to be reference dimensions."},
    {149, "  KVUNREF:  Change selected dimensions to not be reference dimensions."},
    {150, "KVORDER: [] objects selected. [] objects changed."},
    {151, "KVREF: [] objects selected. [] dimensions changed. [] dimensions not changed."},
    {152, "KVUNREF: [] objects selected. [] dimensions changed. [] dimensions not changed."},
    {153, "[] new text lines were added to kvtext.dat file."},
    {154, "  KVPROP:   Change selected dimensions to be proportional dimensions."},
    {155, "  KVUNPROP: Change selected dimensions to not be proportional dimensions."},
    {156, "KVPROP: [] objects selected. [] dimensions changed. [] dimensions not changed."},
    {157, "KVUNPROP: [] objects selected. [] dimensions changed. [] dimensions not changed."},
    {158, ""},
    {159, "[] Koravista repairing, please wait."},
    {160, "[] Koravista repairs complete."},
    {161, "Undo rEdo Redraw History Movie Kvtips kvOrig Clean ?"},
    {162, "Undo rEdo Redraw History Movie Kvtips Dimdec ?"},
    {163, "kvasGeo kvasDim kvBlock kvPoly kvUser kvLen kvAng kvSCale ? "},
    {164, "kvDim kvSet kvOrig kvColor kvAbout kvVar ? "},
    {170, "Select objects to make reference: "},
    {171, "Select objects to remove reference: "},
    {172, "Select objects to make proportional: "},
    {173, "Select objects to remove proportional: "},
    {174, "Set center line types: "},
    {175, "Select objects to make newer : "},
    {176, "Select objects to list dxf codes : "},
};

// The lines carry no line endings; message_file_comments adds them. The size has to follow the
// list: with more than 43 lines the array does not compile, and with fewer the remaining elements
// are null pointers, which must not be appended to a string. The rules quote texts 6 and 85 as
// examples of the <> and [] marks, so those two entries of kDefaultTexts should keep their numbers
// and their marks, or the advice to the reader no longer fits.
constexpr std::array<const char*, 43> kCommentLines = {
    "//",
    "// Koravista Program String Definition file. ",
    "//",
    "//   This file is used by Koravista Versions 1.4 and later.",
    "//",
    "//",
    "// This text file contains the definitions for all of the strings",
    "// used within the Koravista program for prompts, warnings etc.",
    "// This file must be in the same directory in which the Koravista",
    "// application file (KORAVIX.EXE or KORAVIX.ARX) resides.",
    "//",
    "// You can alter this file for translation to different languages",
    "// or change the text of the strings for clarity or user's preference.",
    "//",
    "// The strings for the dialogs are defined in the Koravista",
    "// dialog control file.  This file is called KORAVIX.DCL and is",
    "// also found in the same directory as the Koravista file.",
    "//",
    "// Formatting rules:",
    "//",
    "//  1) Make sure not to change the first line of this file",
    "//     (this identifies the file and version.)",
    "//",
    "//  2) Make sure not to alter the numbers preceding the text",
    "//     definitions and make sure to leave a space between the",
    "//     identifier number and the string.",
    "//",
    "//  3) Don't remove the less than/greater than bracket sets <> ",
    "//     such as those in text string #6.  (Variable text is ",
    "//     inserted between these brackets by Koravista.)",
    "//",
    "//  4) Don't remove the left/right bracket sets [] such as those",
    "//     in text string #85.  (Variable text is inserted between these",
    "//     brackets by Koravista.)",
    "//",
    "//  5) Comment lines are indicated by the two forward slashes // at the",
    "//     beginning of a line.",
    "//",
    "//",
    "// Following are the text string identifiers (the numbers on the left)",
    "// and the associated text string value that Koravista will use in its",
    "// prompts and error messages:",
    "//",
};

}  // namespace

// Answers for any int and reports no error: a number in the table gives its text, any other gives
// a text that names the number. For 34 the result begins with "<> objects were ignored", the marks
// still in place.
std::string default_message(int n) {
    // One past the last entry; it bounds the search and also stands for "not found".
    const auto* end = std::end(kDefaultTexts);
    // Compares the numbers instead of using n as an index, because the numbering has gaps: 102
    // follows 89 directly and so sits at index 89. The order of the entries does not matter for
    // the result, but if a number were entered twice the first entry would win and the second
    // would never be seen.
    const auto* found =
        std::find_if(std::begin(kDefaultTexts), end, [n](const DefaultText& entry) { return entry.number == n; });
    // This test has to come before the entry is read, since the end pointer refers to no entry.
    if (found != end) return found->text;
    // Reached for the gaps and also for zero, negative and too large numbers: 95 gives
    // "[95]unknown" and -3 gives "[-3]unknown". A caller can tell a missing number only by this
    // form of the text.
    return "[" + std::to_string(n) + "]unknown";
}

// Joins the 43 lines into one string with the line endings already in it. Whoever writes it to a
// file should do so in binary mode, because text mode on Windows puts a carriage return before
// each line feed and would turn "\r\n" into "\r\r\n".
std::string message_file_comments() {
    std::string block;
    // Runs by index because the ending depends on the position of the line. Index 1 is the title
    // line, so the block starts with "//\r\n", then the title with "\n", then "//\r\n" again.
    for (std::size_t i = 0; i < kCommentLines.size(); ++i) {
        // Copies up to the terminating null, so the trailing blank in the title line is kept.
        block += kCommentLines[i];
        // The second line has always ended in a bare line feed.
        block += (i == 1) ? "\n" : "\r\n";
    }
    // The last line gets its ending as well, so the block closes with "//\r\n" and text appended
    // to it starts on a line of its own. In all there are 42 endings of two characters and one of
    // a single character, 85 characters on top of the lines themselves.
    return block;
}

}  // namespace kv
