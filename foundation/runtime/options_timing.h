// The switches of the constraint and feature steps (46 options), what each
// step made (counters) and how long it took (timers), the stopwatch of the
// load, and the timing trace printed at error level 3. Times are seconds
// taken from the host's DATE.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace kv {

inline constexpr int kOptionCount = 46;

void set_option(int i, int value);
int option_enabled(int i);
void add_to_counter(int i, int n);
int get_counter(int i);
void option_timer(int i, int mode);
double option_elapsed(int i);
// Steps *index to the next listed option (1-16, 19-28, 31-45) and writes its
// value; 0 with *index unchanged when none is left.
int next_listed_option(int& index, int& value);

// The KVTIME switch.
std::int32_t timing_enabled();
void set_timing_enabled(std::int32_t enabled);
void timing_trace_counts(int mode);
void timing_trace_toggle();
void timing_trace_event(std::string_view text);
double elapsed_seconds();

// Where the current time in seconds comes from; by default DATE x 86400.
using SecondsClock = std::function<double()>;
void set_seconds_clock(SecondsClock clock);

// Back to the state at module load.
void reset_options_timing();

}  // namespace kv
