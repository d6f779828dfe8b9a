// Record indices filed under cells of up to four integer coordinates, each
// cell's indices kept ascending and once, so that a search can walk the
// records of several cells in table order and stop at the first that
// answers: where many records share a cell (drawn over one another, on one
// line, about one centre), the walk ends at the first that matches instead
// of gathering and sorting them all.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "foundation/geometry/cell_key.h"
#include "foundation/geometry/flat_cell_map.h"

namespace kv {

struct CellKey4 {
    CellKey cell;
    std::int64_t w = 0;
    bool operator==(const CellKey4&) const = default;
};

struct CellKey4Hash {
    std::size_t operator()(const CellKey4& k) const noexcept {
        return CellKeyHash{}(k.cell) ^ (static_cast<std::size_t>(k.w) * 0x94D049BB133111EBULL);
    }
};

// The cell numbers of the values lo..hi (one pair a coordinate) with cells
// of the given edge; false when a value is no number or lies too far out
// for a cell number, or when the cells of the span are more than `most`.
struct CellSpan {
    std::int64_t lo[4] = {}, hi[4] = {};
    int dims = 0;
};
bool cell_span(const double* lo, const double* hi, int dims, double edge, std::int64_t most, CellSpan& out);

// Calls f(key) for every cell of the span.
template <class F>
void for_each_cell(const CellSpan& span, F f) {
    std::int64_t at[4] = {};
    for (int d = 0; d < span.dims; ++d) at[d] = span.lo[d];
    for (;;) {
        f(CellKey4{{at[0], at[1], at[2]}, at[3]});
        int d = 0;
        while (d < span.dims && at[d] == span.hi[d]) {
            at[d] = span.lo[d];
            ++d;
        }
        if (d == span.dims) return;
        ++at[d];
    }
}

class OrderedCells {
public:
    using List = std::vector<std::int32_t>;
    // Files the index under the cell (once).
    void file(const CellKey4& key, std::int32_t index);
    // The cell's indices, ascending, or null when none was filed.
    const List* find(const CellKey4& key) const;
    // Room for about n cells.
    void reserve(std::size_t n) { cells_.reserve(n); }

private:
    // Each cell's number in the list store; a deque keeps each list where
    // it is while others are added.
    FlatCellMap<CellKey4, std::int32_t, CellKey4Hash> cells_;
    std::deque<List> lists_;
};

// Files the index into an ascending list, once.
void file_in_order(std::vector<std::int32_t>& list, std::int32_t index);

// How many indices after `after` the lists hold together (an index filed
// in two lists counted twice).
std::size_t count_after(const std::vector<const std::vector<std::int32_t>*>& lists, std::int32_t after);

// The indices after `after` in the ascending lists, in ascending order and
// each once, handed to `take` until it answers true; that index is
// returned, or 0 when none answered.
template <class Take>
std::int32_t first_in_order(const std::vector<const std::vector<std::int32_t>*>& lists, std::int32_t after, Take take) {
    // A heap of the next index of each list, smallest on top.
    struct Head {
        std::int32_t index;
        std::size_t list, at;
    };
    const auto later = [](const Head& a, const Head& b) { return a.index > b.index; };
    std::vector<Head> heads;
    heads.reserve(lists.size());
    for (std::size_t l = 0; l < lists.size(); ++l) {
        const std::vector<std::int32_t>& list = *lists[l];
        const auto at = std::upper_bound(list.begin(), list.end(), after);
        if (at != list.end()) heads.push_back({*at, l, static_cast<std::size_t>(at - list.begin())});
    }
    std::make_heap(heads.begin(), heads.end(), later);
    std::int32_t last = after;
    while (!heads.empty()) {
        std::pop_heap(heads.begin(), heads.end(), later);
        Head& head = heads.back();
        const std::int32_t index = head.index;
        const std::vector<std::int32_t>& list = *lists[head.list];
        if (++head.at < list.size()) {
            head.index = list[head.at];
            std::push_heap(heads.begin(), heads.end(), later);
        } else {
            heads.pop_back();
        }
        if (index == last) continue;
        last = index;
        if (take(index)) return index;
    }
    return 0;
}

}  // namespace kv
