// Step and loop gates, the break line and the progress line.
#include "foundation/runtime/break_gates.h"

#include <algorithm>
#include <string>
#include <utility>

#include "ads_input.h"
#include "foundation/core/console_output.h"
#include "foundation/core/run_flags.h"
#include "foundation/messages/messages.h"
#include "foundation/runtime/host_release.h"

namespace kv {
namespace {

// Lets long work stop on a user break: step and loop gates poll for one, raise the shared abort
// flag and show the cancel text. The gates share one state, where the step code or loop site is
// noted before the poll so that the break text can name it. Once the flag is up, gates answer from
// it without polling, until reset_user_break or a gate run with breaks not allowed lowers it.
// Progress text goes by release: 14 repaints one buffered line, 12 and 13 print the text as it
// comes, and other releases show nothing.
constexpr std::string_view kOpenMarker = "init_heart_beat";
constexpr std::string_view kCloseMarker = "close_heart_beat";
// A part that would bring the line to this length starts a new one: 131 characters plus a dot make
// 132 and wrap.
constexpr std::size_t kProgressWrapColumn = 132;
constexpr int kCancelMessage = 22;
constexpr int kAnswerSize = 133;

struct BreakGateState {
    std::int32_t breaks_allowed = 0;
    std::int32_t last_step = 0;
    std::int32_t last_loop_site = 0;
    std::int32_t loop_gate_count = 0;
    // Stays within 0 to kPollInterval between calls; the gate that would make it 101 polls and
    // puts it back to 0.
    std::int32_t poll_counter = 0;
    BreakQuery query;
};

struct ProgressLine {
    std::int32_t open = 0;
    // The text since the last wrap, kept because each addition returns to the first column and
    // prints the whole line again.
    std::string buffer;
};

// Every loop gate reads it: kept inline in the gates.
[[gnu::always_inline]] inline BreakGateState& gates() {
    static BreakGateState state;
    return state;
}

ProgressLine& progress() {
    static ProgressLine line;
    return line;
}

// An empty function in the query falls back to ads_usrbrk, so either half of BreakQuery may be
// left out.
int break_pending() {
    const BreakQuery& query = gates().query;
    if (query.pending) return query.pending();
    return ads_usrbrk();
}

int clear_pending_break() {
    const BreakQuery& query = gates().query;
    if (query.clear) return query.clear();
    return ads_usrbrk();
}

std::string break_line() {
    std::string cancel;
    get_message(kCancelMessage, cancel);
    // From level 1 the text also gives the place, as in "(12, 2048)." for step 12 and loop site
    // 2048.
    if (kverror_level() >= 1) {
        const BreakGateState& state = gates();
        return cancel + "(" + std::to_string(state.last_step) + ", " + std::to_string(state.last_loop_site) + ").";
    }
    return cancel + ".";
}

std::string bounded_progress(std::string_view text) {
    return std::string(text.substr(0, std::min(text.size(), kProgressLineLimit)));
}

// Text is dropped while the line is closed, and the text that opens it is not shown either. The
// close marker is tested first so that it never lands in the buffer.
void progress_print_r14(std::string_view text) {
    ProgressLine& line = progress();
    if (text.starts_with(kCloseMarker)) {
        if (line.open == 1) {
            line.open = 0;
            print_text("\n");
        }
        return;
    }
    if (line.open == 1) {
        const std::string part = bounded_progress(text);
        if (part.size() + line.buffer.size() >= kProgressWrapColumn) {
            print_text("\n");
            line.buffer = part;
        } else {
            line.buffer += part;
        }
        print_text("\r" + line.buffer);
        return;
    }
    if (text.starts_with(kOpenMarker)) {
        line.open = 1;
        line.buffer.clear();
    }
}

}  // namespace

void progress_print(std::string_view text) {
    const int release = get_acad_version();
    if (release == 14) {
        progress_print_r14(text);
    } else if (release == 12 || release == 13) {
        if (text.starts_with(kOpenMarker) || text.starts_with(kCloseMarker)) return;
        print_text(text);
    }
}

int check_step_break(int step) {
    BreakGateState& state = gates();
    bool poll = false;
    // The other branch lowers the flag, so an earlier abort does not make work skip its steps when
    // it may not be broken off.
    if (step == kRevertStepCode || state.breaks_allowed == 1) {
        poll = abort_flag() == 0;
    } else {
        set_abort_flag(0);
    }
    if (poll) {
        // Noted before the poll because break_line reads it. The revert code is negative and so
        // prints no dot.
        state.last_step = step;
        if (step > 0) progress_print(".");
        if (break_pending() == 1) {
            set_abort_flag(1);
            progress_print(break_line());
            print_text("\a");
        }
    }
    return abort_flag();
}

int check_loop_break(SiteId site) {
    BreakGateState& state = gates();
    if (state.breaks_allowed == 0) {
        set_abort_flag(0);
        return 0;
    }
    // The flag is read once: nothing between here and the poll sets it.
    const std::int32_t aborted = abort_flag();
    // Once the flag is up the site stays as it was, so it still names the gate that found the
    // break; only the gate count goes on.
    if (aborted == 0) state.last_loop_site = site;
    ++state.loop_gate_count;
    if (aborted == 1) return 1;
    // From a counter of 0, 100 calls return here and call 101 polls.
    if (++state.poll_counter <= kPollInterval) return aborted;
    state.poll_counter = 0;
    if (break_pending() == 1) {
        set_abort_flag(1);
        const std::string line = break_line();
        if (kverror_level() == 11) print_text("User Break Loop    " + line + "\n");
        progress_print(line);
    }
    return abort_flag();
}

int pass_loop_gates(std::int64_t count, const std::function<SiteId(std::int64_t)>& site_at, std::int64_t* passed) {
    BreakGateState& state = gates();
    std::int64_t done = 0;
    int stop = 0;
    if (state.breaks_allowed == 0 && count > 0) {
        // Every call would only lower the abort flag.
        set_abort_flag(0);
        done = count;
    }
    bool polled = false;
    // From counter 0, a span of 250 passes 100 calls in one go, sends call 101 through the real
    // gate to poll, then passes the last 149 in one go. The counter ends at 149 % 101 = 48, just
    // as single calls polling at 101 and 202 would leave it.
    while (done < count && stop == 0) {
        // A raised flag also takes the real gate, which counts the call and answers stop; it does
        // not mark the span as polled, since no poll was made.
        if (abort_flag() == 1 || (!polled && state.poll_counter + 1 > kPollInterval)) {
            polled = polled || abort_flag() == 0;
            ++done;
            stop = check_loop_break(site_at(done - 1));
            continue;
        }
        // The calls before the next poll (after the first poll, all of them)
        // only note the site and count; the poll counter wraps as the polls
        // left out would have set it.
        const std::int64_t before_poll = kPollInterval - state.poll_counter;
        const std::int64_t k = polled ? count - done : std::min<std::int64_t>(count - done, before_poll);
        state.last_loop_site = site_at(done + k - 1);
        // Added as unsigned so that a very large count wraps instead of overflowing a signed
        // value.
        state.loop_gate_count = static_cast<std::int32_t>(static_cast<std::uint32_t>(state.loop_gate_count) +
                                                          static_cast<std::uint64_t>(k));
        state.poll_counter = static_cast<std::int32_t>((state.poll_counter + k) % (kPollInterval + 1));
        done += k;
    }
    if (passed != nullptr) *passed = done;
    return stop;
}

int pass_loop_gates(SiteId site, std::int64_t count, std::int64_t* passed) {
    return pass_loop_gates(
        count, [site](std::int64_t) { return site; }, passed);
}

void reset_user_break() {
    BreakGateState& state = gates();
    set_abort_flag(0);
    clear_pending_break();
    state.last_step = 0;
    state.last_loop_site = 0;
    state.loop_gate_count = 0;
}

void trace_step_count(int /*n*/) {}

int get_string_input(std::string_view prompt) {
    char answer[kAnswerSize] = {};
    // The view need not end in a null, which the host call relies on, hence the copy.
    const std::string text(prompt);
    return ads_getstring(0, text.c_str(), answer);
}

void set_breaks_allowed(std::int32_t allowed) { gates().breaks_allowed = allowed; }
std::int32_t breaks_allowed() { return gates().breaks_allowed; }
std::int32_t last_step_code() { return gates().last_step; }
std::int32_t last_loop_site() { return gates().last_loop_site; }
std::int32_t loop_gate_count() { return gates().loop_gate_count; }

void set_break_query(BreakQuery query) { gates().query = std::move(query); }

void reset_break_gates() {
    // The installed query outlives the reset: a fresh state alone would send the gates back to
    // ads_usrbrk.
    BreakQuery query = std::move(gates().query);
    gates() = BreakGateState{};
    gates().query = std::move(query);
    progress() = ProgressLine{};
}

}  // namespace kv
