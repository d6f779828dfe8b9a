// Walks over a counted list (positions 1..count) that end every position
// with a loop gate, when only some positions can need work: the positions
// in between pass their gates in one go, so the gate count and the last
// site come out as the walk over every position leaves them.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/runtime/break_gates.h"

namespace kv {

// Which walk a constraint step takes: the one over the positions its
// indexes name (the load's), or the one over every position (kept to check
// the first against).
enum class CandidateWalk { Indexed, Every };

// What the work at a position asks of the walk: go on, end after the
// position's gate, or end before it.
enum class WalkStep { Next, EndAfterGate, EndBeforeGate };

// Calls work(p) for each of the ascending positions, each followed by one
// call of check_loop_break(site) unless the work ends the walk before it;
// the positions of 1..count left out pass their gates uncalled. An ended
// walk passes no gates for the later positions. False when a gate asked the
// walk to stop.
template <typename Work>
bool walk_gated_positions(SiteId site, std::int32_t count, const std::vector<std::int32_t>& positions, Work&& work) {
    std::int32_t passed = 0;
    for (const std::int32_t p : positions) {
        if (p < 1 || p > count) continue;
        if (pass_loop_gates(site, p - 1 - passed) != 0) return false;
        const WalkStep step = work(p);
        if (step == WalkStep::EndBeforeGate) return true;
        if (check_loop_break(site) != 0) return false;
        if (step == WalkStep::EndAfterGate) return true;
        passed = p;
    }
    return pass_loop_gates(site, count - passed) == 0;
}

}  // namespace kv
