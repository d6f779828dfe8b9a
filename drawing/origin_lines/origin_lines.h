// The lines through the part origin: the load empties the table before the
// readers run, and the line reader's origin pass fills it with every LINE
// whose infinite line passes through the origin. The angular dimensions ask
// it whether a leg lies along such a line.
#pragma once

#include <cstdint>

#include "foundation/geometry/vectors.h"

namespace kv {

inline constexpr std::int32_t kOriginLineRows = 20;

struct OriginLine {
    Vec3 point{};
    Vec3 direction{};  // as the LINE gives it, not normalised
};

// Empties the table.
void clear_line_segments();
// Appends a row while the table holds fewer than kOriginLineRows rows and the
// direction is longer than LO_LENGTH_TOL; otherwise nothing.
void add_line_segment(Vec3 point, Vec3 direction);
std::int32_t origin_line_count();
// Row i, from 1; nullptr outside 1 .. count.
const OriginLine* origin_line(std::int32_t i);

}  // namespace kv
