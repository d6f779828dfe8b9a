// Long segments in cells that double in size per level.
#include "drawing/redundant/segment_levels.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry/vectors.h"

namespace kv {
namespace {

// No cell edge is larger than this many doublings of the first.
constexpr int kMostLevels = 2100;

// Fills the gap with the last element, so the order of the list is not kept; an index that is not
// listed changes nothing.
void drop(std::vector<std::int32_t>& list, std::int32_t index) {
    const auto at = std::find(list.begin(), list.end(), index);
    if (at == list.end()) return;
    *at = list.back();
    list.pop_back();
}

}  // namespace

// The nearest point is a + t*d with t held to 0..1, so beyond an end the distance is to that end:
// for a = (0,0,0), d = (10,0,0) and p = (13,4,0), t goes from 1.3 to 1 and the result is 5. A zero
// d measures to a.
double segment_distance(Vec3 p, Vec3 a, Vec3 d) {
    const double dd = vec_dot(d, d);
    double t = dd > 0.0 ? vec_dot(vec_sub(p, a), d) / dd : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return vec_length(vec_sub(p, vec_add(a, vec_scale(d, t))));
}

SegmentLevels::SegmentLevels(double edge, double reach)
    : edge_(std::isfinite(edge) && edge > 0.0 ? edge : 1.0), reach_(reach) {}

bool SegmentLevels::place(const Segment& s, int& level, CellSpan& span) const {
    // Grown by twice the reach, so that no rounding of the distance test
    // lets a point through that lies outside the box.
    const Vec3 b = vec_add(s.a, s.d);
    const double g = 2.0 * reach_;
    const double lo[] = {std::min(s.a.x, b.x) - g, std::min(s.a.y, b.y) - g, std::min(s.a.z, b.z) - g};
    const double hi[] = {std::max(s.a.x, b.x) + g, std::max(s.a.y, b.y) + g, std::max(s.a.z, b.z) + g};
    double extent = 0.0;
    for (int axis = 0; axis < 3; ++axis) extent = std::max(extent, hi[axis] - lo[axis]);
    if (!std::isfinite(extent)) return false;
    // A box no larger than the cell covers at most two cells per axis.
    int from = 0;
    // Starts one level below the first whose cell is as large as the box, since the box may
    // already fit there: extent 10 with edge 1 starts at level 3 (edge 8), then tries level 4
    // (edge 16).
    if (extent > edge_) from = std::max(0, static_cast<int>(std::ceil(std::log2(extent / edge_))) - 1);
    for (level = from; level < kMostLevels; ++level) {
        const double edge = std::ldexp(edge_, level);
        if (!std::isfinite(edge)) return false;
        if (cell_span(lo, hi, 3, edge, 8, span)) return true;
    }
    return false;
}

void SegmentLevels::file(std::int32_t index, Vec3 a, Vec3 d) {
    // The old cell entries must go first, and emplace would keep an existing record instead of
    // replacing it.
    remove(index);
    Segment s{a, d, -1, {}};
    // A local, because place moves its level even when it fails, while the record must then keep
    // -1 for remove.
    int level = 0;
    if (place(s, level, s.span)) {
        s.level = level;
        if (per_level_.size() <= static_cast<std::size_t>(level))
            per_level_.resize(static_cast<std::size_t>(level) + 1);
        ++per_level_[static_cast<std::size_t>(level)];
        // The level is part of the key, so equal cell coordinates on different levels stay apart.
        for_each_cell(s.span, [&](const CellKey4& key) { cells_[CellKey4{key.cell, level}].push_back(index); });
    } else {
        apart_.push_back(index);
    }
    segments_.emplace(index, s);
}

void SegmentLevels::remove(std::int32_t index) {
    const auto found = segments_.find(index);
    if (found == segments_.end()) return;
    const Segment& s = found->second;
    if (s.level < 0) {
        drop(apart_, index);
    } else {
        --per_level_[static_cast<std::size_t>(s.level)];
        for_each_cell(s.span, [&](const CellKey4& key) {
            const auto cell = cells_.find(CellKey4{key.cell, s.level});
            if (cell == cells_.end()) return;
            drop(cell->second, index);
            if (cell->second.empty()) cells_.erase(cell);
        });
    }
    // Last, because s refers into this map entry.
    segments_.erase(found);
}

// A record is filed on one level and once per cell, so reading one cell per level repeats none.
// Passing a record's own index as after leaves out itself and the earlier ones.
void SegmentLevels::near(Vec3 p, std::int32_t after, std::vector<std::int32_t>& out) const {
    for (const std::int32_t index : apart_)
        if (index > after) out.push_back(index);
    const double at[] = {p.x, p.y, p.z};
    for (std::size_t level = 0; level < per_level_.size(); ++level) {
        if (per_level_[level] == 0) continue;
        CellSpan span;
        // A box of no size gives the single cell that holds p.
        if (!cell_span(at, at, 3, std::ldexp(edge_, static_cast<int>(level)), 1, span)) continue;
        const auto cell = cells_.find(CellKey4{{span.lo[0], span.lo[1], span.lo[2]}, static_cast<std::int64_t>(level)});
        if (cell == cells_.end()) continue;
        for (const std::int32_t index : cell->second) {
            if (index <= after) continue;
            const Segment& s = segments_.at(index);
            // Sharing a cell only makes a candidate; the distance decides.
            if (segment_distance(p, s.a, s.d) <= reach_) out.push_back(index);
        }
    }
}

}  // namespace kv
