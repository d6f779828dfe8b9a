// Ordered cells: the cell numbers of a span, and ascending lists per cell.
#include "foundation/geometry/ordered_cells.h"

#include <cmath>

namespace kv {
namespace {

// Cell numbers up to this size are exact in a double and far from the ends
// of a 64-bit integer.
constexpr double kMostCellNumber = 4503599627370496.0;  // 2^52

bool cell_number(double v, double edge, std::int64_t& out) {
    // Rounds down, not towards zero: with edge 1, -0.5 falls in cell -1, so cell 0 is not twice as
    // wide.
    const double c = std::floor(v / edge);
    // The negated comparison also rejects NaN, before a cast that would be undefined for it.
    if (!(std::fabs(c) <= kMostCellNumber)) return false;
    out = static_cast<std::int64_t>(c);
    return true;
}

}  // namespace

bool cell_span(const double* lo, const double* hi, int dims, double edge, std::int64_t most, CellSpan& out) {
    if (!(std::isfinite(edge) && edge > 0.0)) return false;
    out.dims = dims;
    std::int64_t cells = 1;
    for (int d = 0; d < dims; ++d) {
        if (!cell_number(lo[d], edge, out.lo[d]) || !cell_number(hi[d], edge, out.hi[d])) return false;
        const std::int64_t span = out.hi[d] - out.lo[d];
        // Bounding each span before multiplying keeps the product within most squared. Both ends
        // count: with edge 10, 5 to 25 covers cells 0 to 2, three cells. On failure, out may be
        // partly written.
        if (span < 0 || span >= most) return false;
        cells *= span + 1;
        if (cells > most) return false;
    }
    return true;
}

void file_in_order(std::vector<std::int32_t>& list, std::int32_t index) {
    // Indices arriving in ascending order are appended without a search; others are inserted in
    // place, and duplicates dropped.
    if (list.empty() || list.back() < index) {
        list.push_back(index);
        return;
    }
    const auto at = std::lower_bound(list.begin(), list.end(), index);
    if (at == list.end() || *at != index) list.insert(at, index);
}

void OrderedCells::file(const CellKey4& key, std::int32_t index) {
    const auto [list, fresh] = cells_.try_emplace(key, static_cast<std::int32_t>(lists_.size()));
    // A new key was given the current list count as its number, so its list must be appended at
    // once to match.
    if (fresh) lists_.emplace_back();
    file_in_order(lists_[static_cast<std::size_t>(*list)], index);
}

const OrderedCells::List* OrderedCells::find(const CellKey4& key) const {
    const std::int32_t* list = cells_.find(key);
    return list == nullptr ? nullptr : &lists_[static_cast<std::size_t>(*list)];
}

std::size_t count_after(const std::vector<const std::vector<std::int32_t>*>& lists, std::int32_t after) {
    std::size_t n = 0;
    for (const std::vector<std::int32_t>* list : lists)
        n += static_cast<std::size_t>(list->end() - std::upper_bound(list->begin(), list->end(), after));
    return n;
}

}  // namespace kv
