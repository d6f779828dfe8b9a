// User-break gates and the progress line. Long processes poll the host for a
// user break at a gate per step and a gate per loop; the first break (or a
// memory shortage) raises the abort flag, after which every gate answers
// "stop" so the process winds down without return codes travelling up.
// Breaks count only while the load runs with breaks allowed.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "foundation/core/memory.h"

namespace kv {

// Step code of the editing bracket's revert: polled even when breaks are not
// allowed.
inline constexpr int kRevertStepCode = -1551;
// Loop-gate calls between two polls of the host.
inline constexpr std::int32_t kPollInterval = 100;
// The longest text the progress line holds.
inline constexpr std::size_t kProgressLineLimit = 135;

// 1 when the step must be skipped.
int check_step_break(int step);
// 1 when the loop must stop.
int check_loop_break(SiteId site);
// The loop gate passed `count` times as that many calls of
// check_loop_break(site) would pass it, stopping at the first call that asks
// the loop to stop: 1 then (the calls made in *passed), else 0. The counts
// and the site come out as the calls leave them; the host is asked for a
// break at the first poll the calls reach only (a span of gates without
// work is over at once). A loop that skips items known to need no work
// counts them here in one go.
int pass_loop_gates(SiteId site, std::int64_t count, std::int64_t* passed = nullptr);
// The same for a span whose calls name different sites: site_at(k) is the
// site of call k (from 0) of the span. The call that polls and the last
// call of each run of calls passed in one go leave their own site.
int pass_loop_gates(std::int64_t count, const std::function<SiteId(std::int64_t)>& site_at,
                    std::int64_t* passed = nullptr);
// Lowers the abort flag, flushes a pending break, and clears the last step
// code, the last loop site and the loop-gate count (not the poll counter).
void reset_user_break();
void trace_step_count(int n);
// Shows a text on the progress line ("init_heart_beat" opens the line on
// release 14, "close_heart_beat" closes it).
void progress_print(std::string_view text);
// A pause: asks for a string, drops it, answers the host's status.
int get_string_input(std::string_view prompt);

// The breaks-allowed flag, raised only for the duration of the load.
void set_breaks_allowed(std::int32_t allowed);
std::int32_t breaks_allowed();
std::int32_t last_step_code();
std::int32_t last_loop_site();
std::int32_t loop_gate_count();

// How the gates ask for and flush a pending break. By default they ask the
// host (ads_usrbrk); the host-interface layer installs its latched query.
struct BreakQuery {
    std::function<int()> pending;
    std::function<int()> clear;
};
void set_break_query(BreakQuery query);

// Back to the state at module load (the abort flag is left alone).
void reset_break_gates();

}  // namespace kv
