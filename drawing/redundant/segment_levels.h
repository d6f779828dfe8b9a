// Long segments by place, for the question "which of them pass near this
// point" at a cost that does not grow with their length: the cells double
// in size from level to level, and a segment is filed at the level where
// its box (grown by the reach) covers at most two cells along each axis, so
// at most eight cells; a point asks its own cell on each level in use.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "foundation/geometry/axes.h"
#include "foundation/geometry/ordered_cells.h"

namespace kv {

// The distance from p to the segment a..a+d.
double segment_distance(Vec3 p, Vec3 a, Vec3 d);

class SegmentLevels {
public:
    // Cells of `edge` on the first level; boxes grown by `reach`.
    SegmentLevels(double edge, double reach);

    // Files record `index` with the segment a..a+d (again: the old one goes).
    void file(std::int32_t index, Vec3 a, Vec3 d);
    void remove(std::int32_t index);
    bool empty() const { return segments_.empty(); }

    // Appends the records after `after` whose segment passes within the
    // reach of p (unordered, each once for this call; a record without a
    // box on any level is handed out whatever p is).
    void near(Vec3 p, std::int32_t after, std::vector<std::int32_t>& out) const;

private:
    struct Segment {
        Vec3 a, d;
        int level = -1;  // -1: kept apart
        CellSpan span;
    };
    bool place(const Segment& s, int& level, CellSpan& span) const;

    double edge_ = 1.0;
    double reach_ = 0.0;
    std::unordered_map<std::int32_t, Segment> segments_;
    std::unordered_map<CellKey4, std::vector<std::int32_t>, CellKey4Hash> cells_;
    std::vector<std::int32_t> per_level_;  // segments filed on each level
    std::vector<std::int32_t> apart_;
};

}  // namespace kv
