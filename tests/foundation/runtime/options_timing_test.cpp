// Options with their default strokes, counters and timers, the listed-option
// walk, the stopwatch and the rows of the timing trace.
#include "foundation/runtime/options_timing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/core/console_output.h"
#include "foundation/core/run_flags.h"
#include "foundation/runtime/break_gates.h"

namespace kv {
namespace {

// Runs the options, their counters and timers, the stopwatch and the timing trace on a clock that
// the test moves by hand, so elapsed times can be stated exactly. Asking for an option by its
// positive index starts its timer, and adding to its counter stops it. A negative index reads
// without starting anything, and some negative numbers act as commands. All this state is global,
// so it is reset on both sides of a test, and the clock and print callbacks are removed at the end
// because they point into the fixture.
class OptionsTimingTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_options_timing();
        reset_break_gates();
        set_kverror_level(0);
        set_seconds_clock([this] { return clock_; });
        set_print_sink([this](std::string_view text) { printed_ += text; });
    }
    void TearDown() override {
        set_print_sink({});
        set_seconds_clock({});
        set_break_query({});
        reset_break_gates();
        reset_options_timing();
        set_kverror_level(0);
    }

    double clock_ = 1000.0;
    std::string printed_;
};

TEST_F(OptionsTimingTest, DefaultsAndTheirStrokes) {
    set_option(-10, 0);
    const std::vector<int> off = {6, 10, 12, 16, 20, 22, 26, 41, 42, 44, 45};
    // The index is negated so that reading the options does not start their timers.
    for (int i = 0; i < kOptionCount; ++i) {
        const bool expected_off = std::find(off.begin(), off.end(), i) != off.end();
        EXPECT_EQ(option_enabled(-i), expected_off ? 0 : 1) << i;
    }
    set_option(-999, 0);
    set_option(-3, 0);
    // Option 7 is on by default, so its 0 below comes from the strokes just given; option 4 stays
    // on through them.
    EXPECT_EQ(option_enabled(-4), 1);
    EXPECT_EQ(option_enabled(-6), 0);
    EXPECT_EQ(option_enabled(-7), 0);
    // Index 46 lies past the last listed option, 45: the write is dropped and reading it answers
    // 0.
    set_option(46, 1);
    set_option(-4, 1);
    EXPECT_EQ(option_enabled(46), 0);
    EXPECT_EQ(option_enabled(-4), 1);
}

TEST_F(OptionsTimingTest, ListedOptionsSkipTheUnusedIndices) {
    set_option(-10, 0);
    std::vector<int> seen;
    // The walk starts from -1 and moves the index itself. When it answers 0, the index still
    // stands on the last option it listed.
    int index = -1;
    int value = 0;
    while (next_listed_option(index, value) == 1) seen.push_back(index);
    std::vector<int> expected;
    for (int i = 1; i <= 45; ++i) {
        if (i != 17 && i != 18 && i != 29 && i != 30) expected.push_back(i);
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(index, 45);
}

TEST_F(OptionsTimingTest, TimedStepsCountAndMeasure) {
    set_option(-10, 0);
    // The first set_option cleared what was counted before loading.
    add_to_counter(3, 5);
    add_to_counter(3, 2);
    EXPECT_EQ(get_counter(3), 7);

    EXPECT_EQ(option_enabled(33), 1);  // starts the timer at 1000
    clock_ = 1002.5;
    // Adding to the counter also stops the timer of the same option: 1002.5 less the start at 1000
    // gives 2.5.
    add_to_counter(33, 4);
    EXPECT_DOUBLE_EQ(option_elapsed(33), 2.5);

    clock_ = 2000.0;
    option_enabled(-34);  // a negative index only reads
    clock_ = 2001.0;
    option_timer(34, 1);
    // No start was stored, so the stop measures from time zero.
    EXPECT_DOUBLE_EQ(option_elapsed(34), 2001.0);

    option_timer(35, 0);
    set_option(35, 0);
    option_timer(35, 1);
    EXPECT_EQ(option_elapsed(35), 0.0);

    // The numbers -991 and -992 start and stop a timer of their own, read back at index -1: 2011
    // less 2001 gives 10.
    option_timer(-991, 0);
    clock_ = 2011.0;
    option_timer(-992, 0);
    EXPECT_DOUBLE_EQ(option_elapsed(-1), 10.0);

    add_to_counter(-999, 0);
    EXPECT_EQ(get_counter(3), 0);
    EXPECT_DOUBLE_EQ(option_elapsed(33), 2.5);  // timers are cleared apart
    option_timer(-999, 0);
    EXPECT_EQ(option_elapsed(33), 0.0);
    EXPECT_EQ(get_counter(46), 0);
    EXPECT_EQ(option_elapsed(50), 0.0);
}

TEST_F(OptionsTimingTest, StopwatchRunsOnlyWhenAsked) {
    timing_trace_toggle();
    clock_ = 1010.0;
    EXPECT_EQ(elapsed_seconds(), 0.0);
    // A value of 2 lets the stopwatch run and -2 stops it. Without it elapsed_seconds answers 0,
    // even though the clock has moved on by ten seconds.
    timing_trace_counts(2);
    timing_trace_toggle();  // level 0: restarts the stopwatch, prints nothing
    clock_ = 1013.0;
    EXPECT_DOUBLE_EQ(elapsed_seconds(), 3.0);
    timing_trace_counts(-2);
    EXPECT_EQ(elapsed_seconds(), 0.0);
    EXPECT_EQ(printed_, "");
}

TEST_F(OptionsTimingTest, TraceRowsShowTimesAndLoopGateWork) {
    set_kverror_level(3);
    set_breaks_allowed(1);
    // The query reports no break and breaks are allowed, so the gates below run to the end and the
    // trace has a loop count to show.
    set_break_query({[] { return 0; }, [] { return 0; }});
    timing_trace_toggle();
    EXPECT_EQ(printed_,
              "\n-------------------------------------------------------------------"
              "\n| Running and elapsed time.                                       |"
              "\n|-----------------------------------------------------------------|");
    printed_.clear();

    clock_ = 1001.0;  // the first row of all restarts the trace clock
    timing_trace_event("Start loading entities");
    for (int i = 0; i < 4800; ++i) check_loop_break(3101);
    clock_ = 1013.25;
    timing_trace_event("Loaded origin lines ");
    for (int i = 0; i < 200; ++i) check_loop_break(3101);
    clock_ = 1013.5;
    timing_trace_event("Loaded dimensions ");
    // A row shows its number, the seconds since the first row, the seconds since the row before,
    // the text, the loop gates passed so far and those passed since the row before. In row 3,
    // 1013.5 less 1001 gives 12.50, 1013.5 less 1013.25 gives 0.25, and 5000 less 4800 gives 200.
    EXPECT_EQ(printed_,
              "\n|    1    0.00    0.00 Start loading entities                     |C      0 d   0"
              "\n|    2   12.25   12.25 Loaded origin lines                        |C   4800 d4800"
              "\n|    3   12.50    0.25 Loaded dimensions                          |C   5000 d 200");

    printed_.clear();
    timing_trace_toggle();
    EXPECT_EQ(printed_, "\n------------------------------------------------------------------- end\n");
    // The second toggle closed the trace, so this event adds no row and the output is still the
    // closing line alone.
    timing_trace_event("after the end");
    EXPECT_EQ(printed_, "\n------------------------------------------------------------------- end\n");
}

}  // namespace
}  // namespace kv
