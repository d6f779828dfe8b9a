// The box grid: cells of a fixed edge, keyed by their integer coordinates.
#include "foundation/geometry/box_grid.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace kv {
namespace {

// Boxes covering more cells than this are kept apart.
constexpr std::int64_t kMostCells = 4096;

std::int64_t coordinate(double v, double cell) {
    const double c = std::floor(v / cell);
    constexpr double kLimit = 4e18;
    if (!(c > -kLimit)) return static_cast<std::int64_t>(-kLimit);
    if (!(c < kLimit)) return static_cast<std::int64_t>(kLimit);
    return static_cast<std::int64_t>(c);
}

}  // namespace

std::size_t BoxGrid::KeyHash::operator()(const Key& k) const {
    return std::hash<std::int64_t>{}((k.x * 73856093) ^ (k.y * 19349663) ^ (k.z * 83492791));
}

BoxGrid::BoxGrid(double cell) : cell_(cell > 0.0 ? cell : 1.0) {}

BoxGrid::Range BoxGrid::range_of(Vec3 lo, Vec3 hi) const {
    Range r;
    r.lo = {coordinate(lo.x, cell_), coordinate(lo.y, cell_), coordinate(lo.z, cell_)};
    r.hi = {coordinate(hi.x, cell_), coordinate(hi.y, cell_), coordinate(hi.z, cell_)};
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
            for (std::int64_t z = r.lo.z; z <= r.hi.z; ++z) cells_[{x, y, z}].push_back(index);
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
        for (const auto& entry : cells_) take(entry.second);
    } else {
        for (std::int64_t x = r.lo.x; x <= r.hi.x; ++x)
            for (std::int64_t y = r.lo.y; y <= r.hi.y; ++y)
                for (std::int64_t z = r.lo.z; z <= r.hi.z; ++z) {
                    const auto cell = cells_.find({x, y, z});
                    if (cell != cells_.end()) take(cell->second);
                }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

}  // namespace kv
