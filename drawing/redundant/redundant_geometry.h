// Duplicate and zero-size geometry taken out of a load before the model is
// built: lines drawn over or continuing one another, arcs lying on arcs or
// circles, arcs that close into a circle, and objects without size.
#pragma once

#include <cstdint>

#include "foundation/geometry/arcs.h"
#include "foundation/geometry/axes.h"

namespace kv {

// What this load's step took out: by merging, and as too small.
struct RemovalCounters {
    std::int32_t merged_count = 0;
    std::int32_t small_count = 0;
};
RemovalCounters& removal_counters();

// The load step: merges duplicates when constraint option 34 is on and
// removes objects of zero size when option 38 is on. A removed entity's
// record becomes DELETE with the size it had; the survivor of a merge holds
// the union as current and saved value and is marked changed.
void remove_redundant_geometry();

// 1 with the union of two collinear lines that overlap or continue each
// other, else 0.
std::int32_t merge_collinear_lines(const LineValue& l1, const LineValue& l2, LineValue* merged);
// 1 with the union of two arcs of one circle that overlap or meet, else 0;
// arcs that only touch without the union being one arc give 0.
std::int32_t merge_arcs(const ArcRecord& a1, const ArcRecord& a2, ArcRecord* merged);
// 1 when the centres agree within the length tolerance in each coordinate
// and the first radii by at most that tolerance.
std::int32_t same_circle(const ArcRecord& a, const ArcRecord& b);

void reset_redundant_geometry();

}  // namespace kv
