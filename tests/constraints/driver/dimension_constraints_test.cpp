// The dimension-constraint driver on a small loaded part (a slot: two arcs
// and two lines): the curve list with arcs before lines, the steps' gates in
// their order with the option tests before or after them, the labels of the
// timing trace, the result slots, a user break that skips every later step,
// and the count starting from 0 at every run.
#include "constraints/driver/dimension_constraints.h"

#include <string>
#include <vector>

#include "constraints/constraint_count.h"
#include "constraints/curves/curve_list.h"
#include "foundation/core/run_flags.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/options_timing.h"
#include "host/console/console.h"
#include "host/console/transcript.h"
#include "host/files/path_map.h"
#include "tests/support/drawing/completion_fixture.h"
#include "tests/support/temp_dir.h"

namespace kv::test {
namespace {

using kvtest::line;

// A slot 40 long and 20 wide: the arcs at its ends, the lines between.
std::string slot_drawing() {
    return kvtest::entities_drawing({line("L1", "0", 0, 0, 40, 0), arc("A1", 40, 10, 10, 270, 90),
                                     line("L2", "0", 40, 20, 0, 20), arc("A2", 0, 10, 10, 90, 270)});
}

class ConstraintDriver : public CompletionTest {
protected:
    void SetUp() override {
        CompletionTest::SetUp();
        // A break prints its line, whose text the module may look up in its
        // files.
        host::set_root(root_.path());
        reset_options_timing();
        for (int option : {31, 32, 35, 36}) set_option(option, 1);
        reset_break_gates();
        reset_user_break();
        set_breaks_allowed(1);
    }
    void TearDown() override {
        set_break_query({});
        reset_break_gates();
        reset_user_break();
        set_breaks_allowed(0);
        reset_options_timing();
        set_kverror_level(0);
        CompletionTest::TearDown();
    }

    kvtest::TempDir root_{"constraint_driver_root"};

    // Runs the driver, noting every step gate polled; a break is answered at
    // the step poll numbered `break_at` (from 1; 0 for none). The steps'
    // loops ask the host too, once every kPollInterval + 1 loop gates counted
    // from the reset here: those polls are not noted.
    std::vector<int> run_noting_gates(int break_at = 0) {
        std::vector<int> gates;
        std::int32_t loops_seen = -1;
        reset_break_gates();
        set_breaks_allowed(1);
        set_break_query({[&] {
                             const std::int32_t loops = loop_gate_count();
                             const bool loop_poll =
                                 loops > 0 && loops % (kPollInterval + 1) == 0 && loops != loops_seen;
                             loops_seen = loops;
                             if (loop_poll) return 0;
                             gates.push_back(last_step_code());
                             return static_cast<int>(gates.size()) == break_at ? 1 : 0;
                         },
                         [] { return 0; }});
        generate_dimension_constraints();
        set_break_query({});
        return gates;
    }
};

TEST_F(ConstraintDriver, TheCurveListHoldsTheArcsFirstThenTheLines) {
    load(slot_drawing());
    CurveList list;
    collect_curves(list);
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(list.first_arc, 1);
    EXPECT_EQ(list.first_line, 3);
    EXPECT_EQ(list.at(1).serial, arc_at(make_vec(40, 10, 0), 10).serial);
    EXPECT_EQ(list.at(2).serial, arc_at(make_vec(0, 10, 0), 10).serial);
    EXPECT_EQ(list.at(3).serial, line_from(O).serial);
    EXPECT_EQ(list.at(4).serial, line_from(make_vec(40, 20, 0)).serial);
}

TEST_F(ConstraintDriver, ListsWithoutArcsOrWithoutLinesPointPastTheirEnd) {
    load(kvtest::entities_drawing({line("L1", "0", 0, 0, 40, 0), line("L2", "0", 40, 0, 40, 20)}));
    CurveList lines;
    collect_curves(lines);
    EXPECT_EQ(lines.count(), 2);
    EXPECT_EQ(lines.first_line, 1);
    EXPECT_EQ(lines.first_arc, 3);
}

TEST_F(ConstraintDriver, EveryStepRunsInItsOrderBehindItsGate) {
    load(slot_drawing());
    dimension_constraint_count() = 7;  // a run starts from 0
    const std::vector<int> gates = run_noting_gates();
    EXPECT_EQ(gates, (std::vector<int>{3601, 3668, 3602, 3609, -3609, 3604, 3605, 3605, 3606, 3608, 3609, 3610, 3607,
                                       3609, 3611, 3668}));
    // The tangent planes of each arc are the two line planes, a pair about
    // its centre: the first arc's pair is a new relation; the second arc's
    // centre lies on the same middle plane, so its pair stands already and
    // only its radius is tied in, which is not counted. The pairs leave the
    // radii tagged, so the curves-tangent step makes nothing, and the
    // centre-planes step finds both pairs again without making more.
    EXPECT_EQ(dimension_constraint_count(), 1) << "a run starts from 0";
    const auto& slots = constraint_step_results();
    // By slot, 0 to 14.
    const std::int32_t expected[15] = {4, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0};
    for (std::size_t slot = 0; slot <= 14; ++slot)
        EXPECT_EQ(slots[slot], expected[slot]) << constraint_step_label(slot);
    for (std::size_t slot = 15; slot < kConstraintStepSlots; ++slot) EXPECT_EQ(slots[slot], -1);
}

// Option 36 is tested before its gate: switched off, its gate is not even
// polled; options 31, 32 and 35 are tested after theirs.
TEST_F(ConstraintDriver, AnOptionSwitchedOffSkipsItsStep) {
    load(slot_drawing());
    for (int option : {31, 32, 35, 36}) set_option(option, 0);
    const std::vector<int> gates = run_noting_gates();
    EXPECT_EQ(gates, (std::vector<int>{3601, 3668, 3602, 3609, -3609, 3605, 3605, 3606, 3608, 3609, 3610, 3607, 3609,
                                       3611, 3668}));
    // With no pairs made before it, the curves-tangent step makes each arc
    // tangent to both lines (4 relations); the centre-planes step then pairs
    // the two line planes about each arc, over planes already tied to the
    // arcs, which it does not count as relations made.
    EXPECT_EQ(dimension_constraint_count(), 4);
    const auto& slots = constraint_step_results();
    // By slot, 0 to 14.
    const std::int32_t expected[15] = {4, 0, -1, -1, -1, -1, -1, 4, 2, 0, 0, 0, 0, 0, 0};
    for (std::size_t slot = 0; slot <= 14; ++slot)
        EXPECT_EQ(slots[slot], expected[slot]) << constraint_step_label(slot);
}

// A break at the third gate (the non-tangent step's): that step and every
// later one is skipped; the gates are not polled again.
TEST_F(ConstraintDriver, AUserBreakSkipsEveryLaterStep) {
    load(slot_drawing());
    const std::vector<int> gates = run_noting_gates(3);
    EXPECT_EQ(gates, (std::vector<int>{3601, 3668, 3602}));
    const auto& slots = constraint_step_results();
    EXPECT_EQ(slots[0], 4);
    EXPECT_EQ(slots[13], 0) << "the step before the break ran";
    for (std::size_t slot = 1; slot <= 12; ++slot) EXPECT_EQ(slots[slot], -1) << constraint_step_label(slot);
    EXPECT_EQ(slots[14], -1);
}

// A break at the first gate leaves the curve list empty: its slot holds 0.
TEST_F(ConstraintDriver, ABreakBeforeTheCurvesLeavesTheirCountAtZero) {
    load(slot_drawing());
    run_noting_gates(1);
    EXPECT_EQ(constraint_step_results()[0], 0);
}

// The timing trace shows each label before its step's gate, as they stand
// (3 of 14 and 6 of 14 twice, no 13 of 14).
TEST_F(ConstraintDriver, TheTraceShowsTheLabelsAsTheyStand) {
    load(slot_drawing());
    set_kverror_level(3);
    timing_trace_toggle();
    host::console_reset();
    generate_dimension_constraints();
    std::vector<std::string> labels;
    std::string text;
    for (const auto& l : host::transcript()) text += l + "\n";
    text += host::console_current_line();
    for (std::size_t at = text.find("Dimension constraints"); at != std::string::npos;
         at = text.find("Dimension constraints", at + 1)) {
        std::string label = text.substr(at, text.find(" |C", at) - at);
        while (!label.empty() && label.back() == ' ') label.pop_back();
        labels.push_back(label);
    }
    EXPECT_EQ(
        labels,
        (std::vector<std::string>{
            "Dimension constraints 1 of 14", "Dimension constraints 2 of 14", "Dimension constraints 3 of 14",
            "Dimension constraints 3 of 14", "Dimension constraints 4 of 14 - flange",
            "Dimension constraints 5 of 14 - pully", "Dimension constraints 6 of 14 - parallel tangent planes to arcs",
            "Dimension constraints 6 of 14 - curves tangent to curves", "Dimension constraints 7 of 14",
            "Dimension constraints 8 of 14", "Dimension constraints 9 of 14", "Dimension constraints 10 of 14",
            "Dimension constraints 11 of 14", "Dimension constraints 12 of 14", "Dimension constraints 14 of 14"}));
}

}  // namespace
}  // namespace kv::test
