// The box grid: cells of a fixed edge, keyed by their integer coordinates.
#include "foundation/geometry/box_grid.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace kv {
namespace {

// Boxes covering more cells than this are kept apart.
constexpr std::int64_t kMostCells = 4096;
// Cell numbers up to this size are exact in a double and far from the ends
// of a 64-bit integer; a coordinate whose cell number lies beyond (or is no
// number) cannot be filed by cell.
constexpr double kMostCellNumber = 4503599627370496.0;  // 2^52

bool cell_number(double v, double cell, std::int64_t& out) {
    const double c = std::floor(v / cell);
    if (!(std::fabs(c) <= kMostCellNumber)) return false;
    out = static_cast<std::int64_t>(c);
    return true;
}

}  // namespace

BoxGrid::BoxGrid(double cell) : cell_(std::isfinite(cell) && cell > 0.0 ? cell : 1.0) {}

BoxGrid::Range BoxGrid::range_of(Vec3 lo, Vec3 hi) const {
    Range r;
    // A box out of the cells' reach is as good as one too large to file.
    if (!cell_number(lo.x, cell_, r.lo.x) || !cell_number(lo.y, cell_, r.lo.y) || !cell_number(lo.z, cell_, r.lo.z) ||
        !cell_number(hi.x, cell_, r.hi.x) || !cell_number(hi.y, cell_, r.hi.y) || !cell_number(hi.z, cell_, r.hi.z)) {
        r.cells = kMostCells + 1;
        return r;
    }
    r.cells = 1;
    for (const std::int64_t span : {r.hi.x - r.lo.x, r.hi.y - r.lo.y, r.hi.z - r.lo.z}) {
        if (span < 0 || span >= kMostCells) {
            r.cells = kMostCells + 1;
            return r;
        }
        r.cells = std::min(r.cells * (span + 1), kMostCells + 1);
    }
    return r;
}

void BoxGrid::insert(std::int32_t index, Vec3 lo, Vec3 hi) {
    const Range r = range_of(lo, hi);
    if (r.cells > kMostCells) {
        apart_.push_back(index);
        return;
    }
    for (std::int64_t x = r.lo.x; x <= r.hi.x; ++x)
        for (std::int64_t y = r.lo.y; y <= r.hi.y; ++y)
            for (std::int64_t z = r.lo.z; z <= r.hi.z; ++z) {
                const auto [list, fresh] = cells_.try_emplace({x, y, z}, static_cast<std::int32_t>(lists_.size()));
                if (fresh) lists_.emplace_back();
                lists_[static_cast<std::size_t>(*list)].push_back(index);
            }
}

std::vector<std::int32_t> BoxGrid::near(std::int32_t after, Vec3 lo, Vec3 hi) const {
    std::vector<std::int32_t> found;
    const auto take = [&](const std::vector<std::int32_t>& indices) {
        for (const std::int32_t i : indices)
            if (i > after) found.push_back(i);
    };
    take(apart_);
    const Range r = range_of(lo, hi);
    if (r.cells > kMostCells) {
        // A box this large meets whatever is filed anywhere.
        for (const std::vector<std::int32_t>& list : lists_) take(list);
    } else {
        for (std::int64_t x = r.lo.x; x <= r.hi.x; ++x)
            for (std::int64_t y = r.lo.y; y <= r.hi.y; ++y)
                for (std::int64_t z = r.lo.z; z <= r.hi.z; ++z) {
                    if (const std::int32_t* list = cells_.find({x, y, z}))
                        take(lists_[static_cast<std::size_t>(*list)]);
                }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

}  // namespace kv
