// A grid over point positions for the nearness lookups of the point table:
// cells a few times as wide as the lookup tolerance, keyed on quantised coordinates, so
// a lookup visits the few cells around a position instead of every point.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/geometry/cell_key.h"
#include "foundation/geometry/flat_cell_map.h"
#include "foundation/geometry/vectors.h"

namespace kv {

class PointGrid {
public:
    bool built() const { return built_; }
    double cell() const { return cell_; }

    // Empties the grid and sets its cell size (above zero); slots are then put.
    void rebuild(double cell);
    // Places a slot at a position, moving it when it stood elsewhere.
    void put(std::int32_t slot, Vec3 p);
    void remove(std::int32_t slot);
    // Forgets everything: the grid has to be built again before a lookup.
    void drop();

    // Calls visit(slot) for every slot that may lie within tol of p in each
    // coordinate (and for the slots whose position fits no cell), in no
    // particular order. False when
    // the grid cannot answer (not built, or tol wider than a cell): the
    // caller then scans the table.
    template <class Visit>
    bool near(Vec3 p, double tol, Visit visit) const {
        if (!built_ || !(tol <= cell_)) return false;
        for (const std::int32_t slot : outside_) visit(slot);
        // A little wider than the tolerance, so that rounding in the box's
        // corners never leaves out a point that the exact test accepts.
        const Vec3 reach{tol + margin(p.x, tol), tol + margin(p.y, tol), tol + margin(p.z, tol)};
        Key lo{}, hi{};
        if (!key_of({p.x - reach.x, p.y - reach.y, p.z - reach.z}, &lo) ||
            !key_of({p.x + reach.x, p.y + reach.y, p.z + reach.z}, &hi)) {
            // The box leaves the range of the cells: every slot is a candidate.
            heads_.for_each([&](const Key&, std::int32_t head) { visit_cell(head, visit); });
            return true;
        }
        if (static_cast<double>(heads_.size()) < cells_between(lo, hi)) {
            // Fewer cells hold slots than the box covers (a grid of a few
            // directions, say): each of them is tested against the box.
            heads_.for_each([&](const Key& k, std::int32_t head) {
                if (k.x >= lo.x && k.x <= hi.x && k.y >= lo.y && k.y <= hi.y && k.z >= lo.z && k.z <= hi.z)
                    visit_cell(head, visit);
            });
            return true;
        }
        for (std::int64_t x = lo.x; x <= hi.x; ++x)
            for (std::int64_t y = lo.y; y <= hi.y; ++y)
                for (std::int64_t z = lo.z; z <= hi.z; ++z) {
                    if (const std::int32_t* head = heads_.find(Key{x, y, z})) visit_cell(*head, visit);
                }
        return true;
    }

private:
    using Key = CellKey;
    using KeyHash = CellKeyHash;
    // Where a slot stands: nowhere, in a cell, or among the positions that
    // fit no cell (not finite, or too far out to quantise).
    enum class Place : std::uint8_t { None, Cell, Outside };
    // The slots of one cell form a list through their entries (-1 ends
    // it), so a cell costs one entry of the map and no list of its own.
    struct Entry {
        Place place = Place::None;
        Key key{};
        std::int32_t previous = -1;
        std::int32_t next = -1;
    };

    // How many cells the box from lo to hi covers.
    static double cells_between(const Key& lo, const Key& hi) {
        const auto span = [](std::int64_t a, std::int64_t b) {
            return b < a ? 0.0 : static_cast<double>(b) - static_cast<double>(a) + 1.0;
        };
        return span(lo.x, hi.x) * span(lo.y, hi.y) * span(lo.z, hi.z);
    }

    template <class Visit>
    void visit_cell(std::int32_t head, Visit& visit) const {
        for (std::int32_t slot = head; slot >= 0; slot = entries_[static_cast<std::size_t>(slot)].next) visit(slot);
    }
    bool key_of(Vec3 p, Key* out) const;
    static double margin(double coordinate, double tol) {
        return 1e-12 * ((coordinate < 0 ? -coordinate : coordinate) + tol);
    }

    bool built_ = false;
    double cell_ = 0.0;
    FlatCellMap<Key, std::int32_t, KeyHash> heads_;  // the first slot of each cell
    std::vector<std::int32_t> outside_;
    std::vector<Entry> entries_;  // by slot
};

}  // namespace kv
