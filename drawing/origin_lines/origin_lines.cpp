// The lines through the part origin, kept for the angular dimensions.
#include "drawing/origin_lines/origin_lines.h"

#include <array>

#include "foundation/geometry/geometry_tolerances.h"

namespace kv {
namespace {

struct OriginLineTable {
    std::array<OriginLine, kOriginLineRows> rows{};
    std::int32_t count = 0;
};

OriginLineTable& table() {
    static OriginLineTable t;
    return t;
}

}  // namespace

// Only the count goes back to 0; the old rows stay in memory but origin_line no longer reaches
// them.
void clear_line_segments() { table().count = 0; }

void add_line_segment(Vec3 point, Vec3 direction) {
    OriginLineTable& t = table();
    // A direction exactly as long as the tolerance is refused, and a 21st line is dropped
    // silently.
    if (t.count >= kOriginLineRows || vec_length(direction) <= geometry_tolerances().lo_length) return;
    t.rows[static_cast<std::size_t>(t.count)] = OriginLine{point, direction};
    ++t.count;
}

std::int32_t origin_line_count() { return table().count; }

const OriginLine* origin_line(std::int32_t i) {
    // With three rows, 1 to 3 give rows[0] to rows[2], and 0 or 4 gives nullptr.
    if (i < 1 || i > table().count) return nullptr;
    return &table().rows[static_cast<std::size_t>(i - 1)];
}

}  // namespace kv
