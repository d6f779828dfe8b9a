// The point grid: quantising positions into cells and keeping each slot in
// the cell of its position.
#include "model/point_grid.h"

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

// Cells beyond this index along an axis are not quantised (the index would
// lose its exactness); such positions go to the outside list.
constexpr double kLargestCell = 4.0e15;

}  // namespace

// Cells are centred on the multiples of their width, so that a flat drawing
// at z = 0 (or any coordinate on a round number) lies in the middle of one
// layer of cells and a lookup there visits that layer only.
bool PointGrid::key_of(Vec3 p, Key* out) const {
    const double q[3] = {std::floor(p.x / cell_ + 0.5), std::floor(p.y / cell_ + 0.5), std::floor(p.z / cell_ + 0.5)};
    for (const double v : q) {
        if (!std::isfinite(v) || std::fabs(v) > kLargestCell) return false;
    }
    *out = Key{static_cast<std::int64_t>(q[0]), static_cast<std::int64_t>(q[1]), static_cast<std::int64_t>(q[2])};
    return true;
}

void PointGrid::erase_from(std::vector<std::int32_t>& slots, std::int32_t slot) {
    const auto it = std::find(slots.begin(), slots.end(), slot);
    if (it == slots.end()) return;
    *it = slots.back();
    slots.pop_back();
}

void PointGrid::rebuild(double cell) {
    drop();
    cell_ = cell;
    built_ = true;
}

void PointGrid::put(std::int32_t slot, Vec3 p) {
    if (!built_ || slot < 0) return;
    if (static_cast<std::size_t>(slot) >= entries_.size()) entries_.resize(static_cast<std::size_t>(slot) + 1);
    Entry& e = entries_[static_cast<std::size_t>(slot)];
    Key key{};
    const Place place = key_of(p, &key) ? Place::Cell : Place::Outside;
    if (e.place == place && (place == Place::Outside || e.key == key)) return;
    remove(slot);
    e.place = place;
    e.key = key;
    if (place == Place::Cell) {
        cells_[key].push_back(slot);
    } else {
        outside_.push_back(slot);
    }
}

void PointGrid::remove(std::int32_t slot) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= entries_.size()) return;
    Entry& e = entries_[static_cast<std::size_t>(slot)];
    if (e.place == Place::Cell) {
        const auto it = cells_.find(e.key);
        if (it != cells_.end()) {
            erase_from(it->second, slot);
            if (it->second.empty()) cells_.erase(it);
        }
    } else if (e.place == Place::Outside) {
        erase_from(outside_, slot);
    }
    e = Entry{};
}

void PointGrid::drop() {
    built_ = false;
    cell_ = 0.0;
    cells_.clear();
    outside_.clear();
    entries_.clear();
}

}  // namespace kv
