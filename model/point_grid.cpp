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

void PointGrid::rebuild(double cell) {
    drop();
    cell_ = cell;
    built_ = true;
}

void PointGrid::put(std::int32_t slot, Vec3 p) {
    if (!built_ || slot < 0) return;
    if (static_cast<std::size_t>(slot) >= entries_.size()) {
        // A grid put from the highest slot down, as a build over a table
        // is, takes the room for the cells of every slot at once, and room
        // for as many entries again for the points the table gains later
        // (room not yet used is never touched). Each growth of a large
        // grid copies into fresh memory, and the first touch of a page is
        // most of what a build costs. A grid kept in step with a growing
        // table grows as its map and its entries do.
        const std::size_t wanted = static_cast<std::size_t>(slot) + 1;
        if (wanted > 2 * entries_.size()) {
            heads_.reserve(wanted);
            entries_.reserve(2 * wanted);
        }
        entries_.resize(wanted);
    }
    Key key{};
    const Place place = key_of(p, &key) ? Place::Cell : Place::Outside;
    {
        const Entry& e = entries_[static_cast<std::size_t>(slot)];
        if (e.place == place && (place == Place::Outside || e.key == key)) return;
    }
    remove(slot);
    Entry& e = entries_[static_cast<std::size_t>(slot)];
    e.place = place;
    e.key = key;
    if (place == Place::Outside) {
        outside_.push_back(slot);
        return;
    }
    const auto [head, fresh] = heads_.try_emplace(key, slot);
    if (!fresh) {
        e.next = *head;
        entries_[static_cast<std::size_t>(*head)].previous = slot;
        *head = slot;
    }
}

void PointGrid::remove(std::int32_t slot) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= entries_.size()) return;
    Entry& e = entries_[static_cast<std::size_t>(slot)];
    if (e.place == Place::Cell) {
        if (e.next >= 0) entries_[static_cast<std::size_t>(e.next)].previous = e.previous;
        if (e.previous >= 0) {
            entries_[static_cast<std::size_t>(e.previous)].next = e.next;
        } else if (std::int32_t* head = heads_.find(e.key)) {
            if (e.next >= 0)
                *head = e.next;
            else
                heads_.erase(e.key);
        }
    } else if (e.place == Place::Outside) {
        const auto it = std::find(outside_.begin(), outside_.end(), slot);
        if (it != outside_.end()) {
            *it = outside_.back();
            outside_.pop_back();
        }
    }
    e = Entry{};
}

void PointGrid::drop() {
    built_ = false;
    cell_ = 0.0;
    heads_.clear();
    outside_.clear();
    entries_.clear();
}

}  // namespace kv
