// The undo dialog on a plate changed three times in KVDIM: paging through
// the steps' slides and texts, choosing a step by number, the history then
// stepped to it, cancel keeping everything, the pauses of a walk by number
// (left out under a script), and the history listing of the value prompt,
// which changes nothing.
#include "commands/slides/undo_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/change/change_history.h"
#include "commands/change/value_prompt.h"
#include "commands/pick/pick_candidates.h"
#include "host/console/line_input.h"
#include "tests/commands/dialogs/shown_tiles.h"
#include "tests/support/commands/dialog_part.h"

namespace kv {
namespace {

using kvtest::shown_tile;

class UndoDialogTest : public kvtest::DialogPartTest {
protected:
    // Width 70, height 40, width 80: steps 1 to 3.
    static Plate three_changes() {
        const Plate p = plate();
        accepted_change(p.width);
        accepted_change(p.height);
        accepted_change(p.width);
        return p;
    }
};

TEST_F(UndoDialogTest, PagingChoosingByNumberAndTheHistoryFollowing) {
    run_plate({"70", "", "40", "", "80", "",
               // Opened at step 3; back twice to step 1, which is chosen.
               "show", "press kvUndo", "press kvUndo", "show", "accept",
               // Opened at step 1; 9 goes no further than step 3; redo
               // stays there; the first step chosen by number.
               "kvChange=9", "press kvRedo", "show", "kvChange=0", "show", "kvChange=2", "accept"},
              [] {
                  const Plate p = three_changes();
                  ChangeHistory& h = change_history();
                  ASSERT_EQ(h.undo_count, 3);

                  show_change_history();
                  EXPECT_EQ(undo_dialog_view().shown_step, 1);
                  EXPECT_EQ(h.undo_position, 1);
                  EXPECT_EQ(h.count, 1);
                  EXPECT_NEAR(x_of(p.lines[1]), 70.0, 1e-9) << "the first change stays";
                  EXPECT_NEAR(y_of(p.lines[2]), 30.0, 1e-9) << "the height is undone";

                  show_change_history();
                  EXPECT_EQ(h.undo_position, 2);
                  EXPECT_EQ(h.count, 2);
                  EXPECT_NEAR(y_of(p.lines[2]), 40.0, 1e-9) << "the height is redone";
                  EXPECT_NEAR(x_of(p.lines[1]), 70.0, 1e-9) << "the second width is not";
                  pick_state().kvdim_active = 0;
              });
    const std::string transcript = kvtest::transcript_text();
    EXPECT_NE(transcript.find("str1 = \"Undo 3 of 3 changes.\""), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("str2 = \"Enter length <70.0000>: 80.0000\""), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("str1 = \"Undo 1 of 3 changes.\""), std::string::npos);
    EXPECT_NE(transcript.find("str2 = \"Enter length <50.0000>: 70.0000\""), std::string::npos);
    EXPECT_NE(transcript.find("str2 = \"No Changes.\""), std::string::npos) << "step 0";
    EXPECT_EQ(shown_tile("kvChange"), "  0");
}

TEST_F(UndoDialogTest, CancelReturnsTheStepItWasOpenedWith) {
    run_plate({"70", "", "40", "", "80", "", "press kvUndo", "kvChange=0", "cancel"}, [] {
        const Plate p = three_changes();
        EXPECT_EQ(undo_dialog(3), 3);
        show_change_history();
        const ChangeHistory& h = change_history();
        EXPECT_EQ(h.undo_position, 3);
        EXPECT_EQ(h.count, 3);
        EXPECT_NEAR(x_of(p.lines[1]), 80.0, 1e-9);
        pick_state().kvdim_active = 0;
    });
}

// A walk by number shows every step on the way with a pause after each;
// while a script drives the host nobody watches, and nothing pauses.
TEST_F(UndoDialogTest, AWalkByNumberPausesOnEveryStepPassedUnlessAScriptRuns) {
    run_plate({"70", "", "40", "", "80", "", "kvChange=3", "accept"}, [] {
        three_changes();
        std::vector<double> pauses;
        set_pause_function([&pauses](double seconds) { pauses.push_back(seconds); });
        EXPECT_EQ(undo_dialog(0), 3);
        EXPECT_TRUE(pauses.empty()) << "the answers come from a script";

        // The same answers typed by a person.
        std::vector<std::string> typed = {"kvChange=0", "accept"};
        host::set_input_source([&typed](std::string_view) -> std::optional<std::string> {
            if (typed.empty()) return std::nullopt;
            std::string line = typed.front();
            typed.erase(typed.begin());
            return line;
        });
        EXPECT_EQ(undo_dialog(3), 0);
        host::set_input_source(nullptr);
        EXPECT_EQ(pauses, (std::vector<double>{0.5, 0.5})) << "steps 2 and 1 were passed";
        set_pause_function(nullptr);
        pick_state().kvdim_active = 0;
    });
    EXPECT_EQ(wait_seconds(0.0), 0);
    EXPECT_EQ(wait_seconds(-1.0), 0);
}

// From the value prompt the history is listed and the dialog shown; the
// step chosen there changes nothing.
TEST_F(UndoDialogTest, FromTheValuePromptTheChosenStepChangesNothing) {
    run_plate({"70", "", "40", "", "kvChange=0", "accept"}, [] {
        const Plate p = plate();
        accepted_change(p.width);
        accepted_change(p.height);
        value_prompt_state().history_from_prompt = 1;
        show_change_history();
        value_prompt_state().history_from_prompt = 0;
        EXPECT_EQ(undo_dialog_view().shown_step, 0);
        EXPECT_EQ(change_history().undo_position, 2);
        EXPECT_EQ(change_history().count, 2);
        EXPECT_NEAR(y_of(p.lines[2]), 40.0, 1e-9);
        pick_state().kvdim_active = 0;
    });
    EXPECT_NE(kvtest::transcript_text().find("Dimension Change History:"), std::string::npos);
}

// Step labels and rows: the highest row of a step, "No Changes." for step 0,
// nothing for a step beyond the count.
TEST(UndoSteps, LabelsAndRowsOfSteps) {
    reset_change_history();
    ChangeHistory& h = change_history();
    h.rows.resize(4);
    h.rows_made = h.count = 3;
    h.undo_count = 3;
    h.rows[1].undo_number = 1;
    h.rows[1].label = "first";
    h.rows[2].undo_number = -1;
    h.rows[3].undo_number = 1;
    h.rows[3].label = "third";
    EXPECT_EQ(row_of_undo_step(1), 3);
    EXPECT_EQ(row_of_undo_step(2), 0);
    std::string text = "kept";
    EXPECT_EQ(undo_step_label(0, text), 1);
    EXPECT_EQ(text, "No Changes.");
    EXPECT_EQ(undo_step_label(1, text), 1);
    EXPECT_EQ(text, "third");
    text = "kept";
    EXPECT_EQ(undo_step_label(2, text), 0);
    EXPECT_EQ(undo_step_label(4, text), 0);
    EXPECT_EQ(text, "kept");
    reset_change_history();
}

}  // namespace
}  // namespace kv
