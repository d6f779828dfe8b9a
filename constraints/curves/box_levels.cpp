/*
 * Finds the boxes that may meet a query box without comparing it with each one. build sets aside
 * unusable boxes, sizes the grids from the extent and number of the rest, and files each of those
 * under the cells it covers on one level. near reads the query's cells on the levels in use and
 * merges the ids found with those set aside. Both go through cell_of with the same origins, so
 * overlapping boxes share a cell; the answer holds candidates, not proven overlaps.
 */
#include "constraints/curves/box_levels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kv {

namespace {

// Levels beyond this would need cells wider than any finite drawing.
constexpr int kMostLevels = 64;

// Tested apart from the order of the bounds, because comparisons with NaN are false and would let
// it through. Infinite bounds may pass, as cell_of clamps them.
bool has_nan(const PlaneBox& b) {
    return std::isnan(b.lo_u) || std::isnan(b.hi_u) || std::isnan(b.lo_v) || std::isnan(b.hi_v);
}

bool usable(const PlaneBox& b) {
    return std::isfinite(b.lo_u) && std::isfinite(b.hi_u) && std::isfinite(b.lo_v) && std::isfinite(b.hi_v) &&
           b.lo_u <= b.hi_u && b.lo_v <= b.hi_v;
}

}  // namespace

// Column in the high 32 bits, row in the low ones, so both must be non-negative and the row below
// 2^32.
std::int64_t BoxLevels::key(std::int64_t cu, std::int64_t cv) { return (cu << 32) | cv; }

// The cell of a coordinate, held to the level's cells (a coordinate outside
// the boxes' extent lands on the nearest border cell).
std::int64_t BoxLevels::cell_of(double w, double origin, double cell, std::int64_t last) {
    const double c = std::floor((w - origin) / cell);
    // Clamped before the cast, since converting an out-of-range double is undefined; the negated
    // test also sends NaN to cell 0.
    if (!(c > 0.0)) return 0;
    if (c > static_cast<double>(last)) return last;
    return static_cast<std::int64_t>(c);
}

void BoxLevels::build(const std::vector<std::pair<std::int32_t, PlaneBox>>& boxes) {
    levels_.clear();
    always_.clear();
    all_.clear();
    double lo_u = HUGE_VAL, lo_v = HUGE_VAL, hi_u = -HUGE_VAL, hi_v = -HUGE_VAL;
    std::size_t kept = 0;
    for (const auto& [id, b] : boxes) {
        all_.push_back(id);
        if (!usable(b)) {
            always_.push_back(id);
            continue;
        }
        lo_u = std::min(lo_u, b.lo_u);
        lo_v = std::min(lo_v, b.lo_v);
        hi_u = std::max(hi_u, b.hi_u);
        hi_v = std::max(hi_v, b.hi_v);
        ++kept;
    }
    std::sort(all_.begin(), all_.end());
    std::sort(always_.begin(), always_.end());
    if (kept == 0) return;
    // About one box per finest cell over the extent (a row of cells when the
    // boxes lie along one axis).
    const double w = hi_u - lo_u;
    const double h = hi_v - lo_v;
    const double n = static_cast<double>(kept);
    // An extent of 100 by 25 with 25 boxes gives cells of 10; with no height the second term gives
    // 4. The last term keeps the cell above zero when all boxes share one point.
    const double base = std::max({std::sqrt(w * h / n), std::max(w, h) / n, 1e-12});
    if (!std::isfinite(base)) {
        // The area overflowed, so no levels are built and each query answers all ids.
        always_ = all_;
        return;
    }
    origin_u_ = lo_u;
    origin_v_ = lo_v;
    for (int k = 0; k < kMostLevels; ++k) {
        Level level;
        level.cell = std::ldexp(base, k);
        level.last_u = static_cast<std::int64_t>(std::floor(w / level.cell));
        level.last_v = static_cast<std::int64_t>(std::floor(h / level.cell));
        levels_.push_back(level);
        // Stops once one cell spans the larger side: base 10 over 100 gives 10, 20, 40, 80 and
        // 160.
        if (level.cell >= std::max(w, h)) break;
    }
    for (const auto& [id, b] : boxes) {
        if (!usable(b)) continue;
        const double size = std::max(b.hi_u - b.lo_u, b.hi_v - b.lo_v);
        // Takes the finest level whose cell is no smaller than the box: size 25 goes to cell 40 in
        // that example.
        std::size_t k = 0;
        while (k + 1 < levels_.size() && size > levels_[k].cell) ++k;
        Level& level = levels_[k];
        level.ids.push_back(id);
        const std::int64_t u0 = cell_of(b.lo_u, origin_u_, level.cell, level.last_u);
        const std::int64_t u1 = cell_of(b.hi_u, origin_u_, level.cell, level.last_u);
        const std::int64_t v0 = cell_of(b.lo_v, origin_v_, level.cell, level.last_v);
        const std::int64_t v1 = cell_of(b.hi_v, origin_v_, level.cell, level.last_v);
        for (std::int64_t cu = u0; cu <= u1; ++cu)
            for (std::int64_t cv = v0; cv <= v1; ++cv) level.cells.emplace_back(key(cu, cv), id);
    }
    for (Level& level : levels_) std::sort(level.cells.begin(), level.cells.end());
}

std::vector<std::int32_t> BoxLevels::near(const PlaneBox& q) const {
    if (has_nan(q) || q.lo_u > q.hi_u || q.lo_v > q.hi_v) return all_;
    std::vector<std::int32_t> out = always_;
    for (const Level& level : levels_) {
        if (level.ids.empty()) continue;
        const std::int64_t u0 = cell_of(q.lo_u, origin_u_, level.cell, level.last_u);
        const std::int64_t u1 = cell_of(q.hi_u, origin_u_, level.cell, level.last_u);
        const std::int64_t v0 = cell_of(q.lo_v, origin_v_, level.cell, level.last_v);
        const std::int64_t v1 = cell_of(q.hi_v, origin_v_, level.cell, level.last_v);
        const double cells = static_cast<double>(u1 - u0 + 1) * static_cast<double>(v1 - v0 + 1);
        if (cells > static_cast<double>(level.ids.size())) {
            out.insert(out.end(), level.ids.begin(), level.ids.end());
            continue;
        }
        for (std::int64_t cu = u0; cu <= u1; ++cu) {
            for (std::int64_t cv = v0; cv <= v1; ++cv) {
                const std::int64_t k = key(cu, cv);
                // The smallest possible id sorts before any entry of this cell, so the search
                // lands on its first one.
                auto it = std::lower_bound(level.cells.begin(), level.cells.end(),
                                           std::make_pair(k, std::numeric_limits<std::int32_t>::min()));
                for (; it != level.cells.end() && it->first == k; ++it) out.push_back(it->second);
            }
        }
    }
    std::sort(out.begin(), out.end());
    // A box filed under several cells can be found more than once; sorting first lets unique drop
    // the repeats.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace kv
