// User-break gates and the progress line: when the host is polled, what a
// break stops, the break line at error levels 0 and 1, and how the release
// 14 line wraps at 132 columns while releases 12 and 13 print plainly.
#include "foundation/runtime/break_gates.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/core/console_output.h"
#include "foundation/core/run_flags.h"
#include "foundation/messages/messages.h"
#include "foundation/paths/search_paths.h"
#include "foundation/runtime/host_release.h"
#include "host/files/path_map.h"
#include "host/registry/registry_store.h"
#include "tests/support/temp_dir.h"

namespace kv {
namespace {

class BreakGatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty host: no home directory, so the built-in messages apply.
        host::set_root(root_.path());
        host::reset_registry();
        reset_search_paths();
        reset_messages();
        reset_break_gates();
        reset_host_release();
        set_release_number(14);
        set_abort_flag(0);
        set_kverror_level(0);
        set_break_query({[this] {
                             ++polls_;
                             return pending_;
                         },
                         [this] {
                             pending_ = 0;
                             return 0;
                         }});
        set_print_sink([this](std::string_view text) { printed_ += text; });
    }
    void TearDown() override {
        set_print_sink({});
        set_break_query({});
        reset_break_gates();
        reset_host_release();
        reset_messages();
        set_abort_flag(0);
        set_kverror_level(0);
    }

    int polls_ = 0;
    int pending_ = 0;
    kvtest::TempDir root_;
    std::string printed_;
};

TEST_F(BreakGatesTest, OutsideTheLoadGatesGoOnAndLowerTheAbortFlag) {
    pending_ = 1;
    set_abort_flag(1);
    EXPECT_EQ(check_loop_break(3101), 0);
    EXPECT_EQ(abort_flag(), 0);
    EXPECT_EQ(check_step_break(1205), 0);
    EXPECT_EQ(polls_, 0);

    // The revert's step code is polled all the same.
    EXPECT_EQ(check_step_break(kRevertStepCode), 1);
    EXPECT_EQ(polls_, 1);
    EXPECT_EQ(last_step_code(), kRevertStepCode);
    // The progress line is closed: only the bell is heard.
    EXPECT_EQ(printed_, "\a");
}

TEST_F(BreakGatesTest, TheLoopGatePollsOnEvery101stCall) {
    set_breaks_allowed(1);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(check_loop_break(3101), 0);
    EXPECT_EQ(polls_, 0);
    EXPECT_EQ(check_loop_break(3101), 0);
    EXPECT_EQ(polls_, 1);
    EXPECT_EQ(loop_gate_count(), 101);

    // The poll counter carries over a reset; the loop-gate count does not.
    for (int i = 0; i < 50; ++i) check_loop_break(3101);
    reset_user_break();
    EXPECT_EQ(loop_gate_count(), 0);
    for (int i = 0; i < 50; ++i) check_loop_break(3101);
    EXPECT_EQ(polls_, 1);
    check_loop_break(3101);
    EXPECT_EQ(polls_, 2);
}

// Passing a span of loop gates at once leaves the count, the site and the
// poll counter as the single calls do; the host is asked at the first poll
// reached, and a break there stops the span at that call.
TEST_F(BreakGatesTest, ASpanOfLoopGatesCountsAsItsCalls) {
    struct Case {
        int before;  // single calls first
        std::int64_t span;
        int pending;
        int stop;
        std::int64_t passed;
        int polls;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},       {0, 100, 0, 0, 100, 0},  {0, 101, 0, 0, 101, 1}, {30, 71, 0, 0, 71, 1},
        {0, 1000, 0, 0, 1000, 1}, {30, 1000, 1, 1, 71, 1}, {0, 100, 1, 0, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " then " << c.span);
        reset_break_gates();
        set_abort_flag(0);
        set_breaks_allowed(1);
        pending_ = 0;
        polls_ = 0;
        for (int i = 0; i < c.before; ++i) check_loop_break(3101);
        pending_ = c.pending;
        std::int64_t passed = -1;
        EXPECT_EQ(pass_loop_gates(3102, c.span, &passed), c.stop);
        EXPECT_EQ(passed, c.passed);
        EXPECT_EQ(polls_, c.polls);
        EXPECT_EQ(loop_gate_count(), c.before + c.passed);
        if (c.span > 0) {
            EXPECT_EQ(last_loop_site(), 3102);
        }
        // The next poll comes where the single calls would bring it.
        pending_ = 0;
        set_abort_flag(0);
        const int to_next_poll = static_cast<int>(kPollInterval + 1 - (c.before + c.passed) % (kPollInterval + 1));
        for (int i = 1; i < to_next_poll; ++i) check_loop_break(3101);
        const int polls = polls_;
        check_loop_break(3101);
        EXPECT_EQ(polls_, polls + 1);
    }
    // Outside the load a span only lowers the abort flag.
    reset_break_gates();
    set_breaks_allowed(0);
    set_abort_flag(1);
    polls_ = 0;
    EXPECT_EQ(pass_loop_gates(3102, 500), 0);
    EXPECT_EQ(abort_flag(), 0);
    EXPECT_EQ(polls_, 0);
}

// A span whose calls name different sites leaves the site of the call that
// polls (where a break stops it) and of its last call.
TEST_F(BreakGatesTest, ASpanOfMixedSitesLeavesTheSiteOfItsPollAndOfItsLastCall) {
    // Calls 0, 5, 10, ... name 3101, the others 3102.
    const auto site_at = [](std::int64_t k) { return k % 5 == 0 ? 3101 : 3102; };
    struct Case {
        int before;
        std::int64_t span;
        int pending;
        int stop;
        std::int32_t site;
    };
    const Case cases[] = {
        {0, 250, 0, 0, 3102},   // ends on call 249
        {0, 251, 0, 0, 3101},   // ends on call 250
        {0, 250, 1, 1, 3101},   // the poll is call 100
        {30, 250, 1, 1, 3101},  // the poll is call 70
        {31, 250, 1, 1, 3102},  // the poll is call 69
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " then " << c.span);
        reset_break_gates();
        set_abort_flag(0);
        set_breaks_allowed(1);
        pending_ = 0;
        for (int i = 0; i < c.before; ++i) check_loop_break(3100);
        pending_ = c.pending;
        EXPECT_EQ(pass_loop_gates(c.span, site_at), c.stop);
        EXPECT_EQ(last_loop_site(), c.site);
    }
    set_abort_flag(0);
}

TEST_F(BreakGatesTest, ABreakLineNamesStepAndSiteFromErrorLevelOne) {
    struct Case {
        int level;
        const char* line;
    };
    for (const Case& c : {Case{0, "*Cancel*."}, Case{1, "*Cancel*(1205, 3101)."}}) {
        reset_break_gates();
        set_abort_flag(0);
        set_kverror_level(c.level);
        set_breaks_allowed(1);
        printed_.clear();
        pending_ = 0;
        EXPECT_EQ(check_step_break(1205), 0);
        pending_ = 1;
        int stopped_at = 0;
        for (int i = 1; i <= 200 && stopped_at == 0; ++i) {
            if (check_loop_break(3101) == 1) stopped_at = i;
        }
        EXPECT_EQ(stopped_at, 101) << c.level;
        // The closed progress line shows nothing; open it to see the line.
        EXPECT_EQ(printed_, "");
        progress_print("init_heart_beat");
        pending_ = 1;
        set_abort_flag(0);
        for (int i = 0; i < 101; ++i) check_loop_break(3101);
        EXPECT_EQ(printed_, std::string("\r") + c.line) << c.level;

        // Every later step is skipped without a poll or a dot.
        printed_.clear();
        const int polls = polls_;
        EXPECT_EQ(check_step_break(1206), 1);
        EXPECT_EQ(polls_, polls);
        EXPECT_EQ(printed_, "");
        EXPECT_EQ(check_loop_break(3102), 1);
        EXPECT_EQ(last_loop_site(), 3101);
    }
}

TEST_F(BreakGatesTest, ErrorLevelElevenAlsoReportsTheLoopBreak) {
    set_kverror_level(11);
    set_breaks_allowed(1);
    pending_ = 1;
    for (int i = 0; i < 101; ++i) check_loop_break(7102);
    EXPECT_EQ(printed_, "User Break Loop    *Cancel*(0, 7102).\n");
}

TEST_F(BreakGatesTest, AStepGateShowsADotThenTheBreakAndRings) {
    set_breaks_allowed(1);
    progress_print("init_heart_beat");
    EXPECT_EQ(check_step_break(1201), 0);
    pending_ = 1;
    EXPECT_EQ(check_step_break(1202), 1);
    EXPECT_EQ(printed_, "\r.\r..\r..*Cancel*.\a");
}

TEST_F(BreakGatesTest, Release14LineWrapsAt132Columns) {
    progress_print("dropped while closed");
    progress_print("init_heart_beat");
    EXPECT_EQ(printed_, "");

    const std::string first(131, 'x');
    progress_print(first);
    printed_.clear();
    progress_print(".");
    EXPECT_EQ(printed_, "\n\r.");

    progress_print("close_heart_beat");
    progress_print("init_heart_beat");
    const std::string second(130, 'y');
    progress_print(second);
    printed_.clear();
    progress_print(".");
    EXPECT_EQ(printed_, "\r" + second + ".");

    // A single text longer than the line is cut to what the line holds.
    printed_.clear();
    progress_print(std::string(200, 'z'));
    EXPECT_EQ(printed_, "\n\r" + std::string(kProgressLineLimit, 'z'));

    printed_.clear();
    progress_print("close_heart_beat");
    progress_print("close_heart_beat");
    EXPECT_EQ(printed_, "\n");
}

TEST_F(BreakGatesTest, Releases12And13PrintEachTextAsItStands) {
    for (int release : {12, 13}) {
        set_release_number(release);
        printed_.clear();
        progress_print("init_heart_beat");
        progress_print("Load");
        progress_print("%d%s");
        progress_print("close_heart_beat now");
        EXPECT_EQ(printed_, "Load%d%s") << release;
    }
    set_release_number(15);
    printed_.clear();
    progress_print("Load");
    EXPECT_EQ(printed_, "");
}

}  // namespace
}  // namespace kv
