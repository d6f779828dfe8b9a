// Options, counters, timers, the stopwatch and the timing trace.
#include "foundation/runtime/options_timing.h"

#include <array>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

#include "foundation/core/console_output.h"
#include "foundation/core/run_flags.h"
#include "foundation/host_access/system_variables.h"
#include "foundation/runtime/break_gates.h"

namespace kv {
namespace {

// Keeps one shared record of 46 numbered options, each with a counter and a timer, plus a
// stopwatch and a printed timing trace. A step asks option_enabled, which starts the timer of an
// active option from 31 up, and reports through add_to_counter, which stops that timer. Times come
// from now(), so a clock given to set_seconds_clock drives timers, stopwatch and trace alike. The
// trace prints only while kverror_level() is at least 3.
constexpr double kSecondsPerDay = 86400.0;
constexpr int kAllOptions = -999;
constexpr int kDefaults = -10;
constexpr int kLoadStart = -991;
constexpr int kLoadStop = -992;
constexpr int kWholeLoad = -1;
constexpr int kFirstTimedOption = 31;
constexpr int kTraceLevel = 3;

struct OptionState {
    std::array<std::int32_t, kOptionCount> options{};
    std::array<std::int32_t, kOptionCount> counters{};
    std::array<double, kOptionCount> timers{};
    double load_start = 0.0;
    double load_stop = 0.0;
    // While this is 1, the next set_option call clears the counters and timers first. It starts at
    // 1 so that this happens once after load or reset.
    std::int32_t clear_pending = 1;
    std::int32_t timing_enabled = 1;
    std::int32_t stopwatch_on = 0;
    double stopwatch_start = 0.0;
    std::int32_t trace_active = 0;
    std::int32_t event_number = 0;
    double trace_start = 0.0;
    double last_running = 0.0;
    std::int32_t last_gate_count = 0;
    std::int32_t first_event = 1;
    SecondsClock clock;
};

// Built on the first call, so static initialisers in other units can already use it.
OptionState& state() {
    static OptionState options;
    return options;
}

bool in_range(int i) { return i >= 0 && i < kOptionCount; }

double now() {
    // An installed clock must return seconds. DATE counts days, so half a day comes out as 43200.
    if (state().clock) return state().clock();
    return ADS_tools_getvar_real("DATE") * kSecondsPerDay;
}

// The indexes are not checked here; the lists must stay within 0 to 45.
void set_group(std::initializer_list<int> on, std::initializer_list<int> off) {
    for (int i : on) state().options[static_cast<std::size_t>(i)] = 1;
    for (int i : off) state().options[static_cast<std::size_t>(i)] = 0;
}

void clear_counters_and_timers() {
    state().counters.fill(0);
    state().timers.fill(0.0);
    state().clear_pending = 0;
}

bool listed(int i) { return (i >= 1 && i <= 16) || (i >= 19 && i <= 28) || (i >= 31 && i <= 45); }

}  // namespace

void set_option(int i, int value) {
    if (state().clear_pending == 1) clear_counters_and_timers();
    switch (i) {
        case kAllOptions: state().options.fill(value); return;
        case -1: set_group({7, 8, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 43}, {41, 42, 44, 45}); return;
        case -2: set_group({1, 2, 3, 9, 11, 19, 21, 27}, {10, 12, 20, 22}); return;
        case -3: set_group({4, 5, 13, 14, 15, 23, 24, 25, 28}, {6, 16, 26}); return;
        // Switches all options on, then lets the three groups switch their exceptions off: 6, 10,
        // 12, 16, 20, 22, 26, 41, 42, 44 and 45 end at 0. The value passed in is ignored.
        case kDefaults:
            set_option(kAllOptions, 1);
            set_option(-1, 0);
            set_option(-2, 0);
            set_option(-3, 0);
            return;
        default:
            if (in_range(i)) state().options[static_cast<std::size_t>(i)] = value;
    }
}

int option_enabled(int i) {
    // A negative number reads the same option without starting its timer: -31 returns option 31,
    // but the test below compares i itself with 31.
    const int index = i < 0 ? -i : i;
    if (!in_range(index)) return 0;
    const int value = state().options[static_cast<std::size_t>(index)];
    if (i >= kFirstTimedOption && value == 1) option_timer(i, 0);
    return value;
}

void add_to_counter(int i, int n) {
    if (i == kAllOptions) {
        // Timers are cleared on their own, with option_timer(-999).
        state().counters.fill(0);
        state().clear_pending = 0;
        return;
    }
    if (!in_range(i)) return;
    state().counters[static_cast<std::size_t>(i)] += n;
    // Stops the timer that option_enabled started, so one report belongs to one query.
    if (i >= kFirstTimedOption) option_timer(i, 1);
}

int get_counter(int i) { return in_range(i) ? state().counters[static_cast<std::size_t>(i)] : 0; }

void option_timer(int i, int mode) {
    OptionState& s = state();
    if (i == kAllOptions) {
        s.timers.fill(0.0);
    } else if (i == kLoadStart) {
        s.load_start = now();
    } else if (i == kLoadStop) {
        s.load_stop = now();
    } else if (in_range(i)) {
        // The slot has two meanings: the start time after mode 0, the elapsed seconds after mode
        // 1. A stop therefore needs its own start before it.
        double& timer = s.timers[static_cast<std::size_t>(i)];
        if (mode == 0) {
            timer = now();
        } else if (mode == 1) {
            // An option that is not 1 never had its timer started by option_enabled, so it gets 0
            // instead of a difference from a stale value.
            timer = s.options[static_cast<std::size_t>(i)] == 1 ? now() - timer : 0.0;
        }
    }
}

double option_elapsed(int i) {
    if (in_range(i)) return state().timers[static_cast<std::size_t>(i)];
    if (i == kWholeLoad) return state().load_stop - state().load_start;
    return 0.0;
}

int next_listed_option(int& index, int& value) {
    // Starts just after the given index, so 16 leads to 19, and a negative index begins the search
    // at 0.
    for (int i = (index < 0 ? 0 : index + 1); i < kOptionCount; ++i) {
        if (!listed(i)) continue;
        index = i;
        value = state().options[static_cast<std::size_t>(i)];
        return 1;
    }
    return 0;
}

std::int32_t timing_enabled() { return state().timing_enabled; }
void set_timing_enabled(std::int32_t enabled) { state().timing_enabled = enabled; }

void timing_trace_counts(int mode) {
    if (mode == 2) state().stopwatch_on = 1;
    if (mode == -2) state().stopwatch_on = 0;
}

void timing_trace_toggle() {
    OptionState& s = state();
    if (kverror_level() < kTraceLevel) {
        // Below the trace level nothing is printed, but a switched-on stopwatch is still
        // restarted.
        if (s.stopwatch_on == 1) s.stopwatch_start = now();
        return;
    }
    s.stopwatch_start = now();
    if (s.trace_active == 0) {
        s.event_number = 0;
        s.last_running = 0.0;
        s.trace_start = now();
        s.trace_active = 1;
        print_text("\n-------------------------------------------------------------------");
        print_text("\n| Running and elapsed time.                                       |");
        print_text("\n|-----------------------------------------------------------------|");
    } else {
        s.trace_active = 0;
        print_text("\n------------------------------------------------------------------- end\n");
    }
}

void timing_trace_event(std::string_view text) {
    OptionState& s = state();
    if (kverror_level() < kTraceLevel || s.trace_active == 0) return;
    const double current = now();
    // The first event after load or reset becomes the zero point, so its running time prints as
    // 0.00. Later traces count from the toggle that opened them.
    if (s.first_event == 1) {
        s.first_event = 0;
        s.trace_start = current;
    }
    const double running = current - s.trace_start;
    ++s.event_number;
    const double delta = running - s.last_running;
    const std::int32_t gate_count = loop_gate_count();
    const std::string label(text);
    char row[512];
    // Sized by the buffer, so a very long label is cut off rather than written past the end.
    std::snprintf(row, sizeof row, "|%5d %7.2f %7.2f %-42s |C%7d d%4d", s.event_number, running, delta, label.c_str(),
                  gate_count, gate_count - s.last_gate_count);
    print_text(std::string("\n") + row);
    s.last_gate_count = gate_count;
    s.last_running = running;
}

double elapsed_seconds() {
    const OptionState& s = state();
    if (kverror_level() >= kTraceLevel || s.stopwatch_on == 1) return now() - s.stopwatch_start;
    return 0.0;
}

void set_seconds_clock(SecondsClock clock) { state().clock = std::move(clock); }

void reset_options_timing() {
    // The clock is taken out before the record is replaced and put back after, so a reset does not
    // return to DATE.
    SecondsClock clock = std::move(state().clock);
    state() = OptionState{};
    state().clock = std::move(clock);
}

}  // namespace kv
