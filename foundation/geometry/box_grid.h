// A grid of indices by the cells their boxes cover, so that a walk over
// many records asks only for the records that come near one, instead of
// meeting every other record.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/geometry/cell_key.h"
#include "foundation/geometry/flat_cell_map.h"
#include "foundation/geometry/vectors.h"

namespace kv {

class BoxGrid {
public:
    // cell: the edge of a cell; one that is not a finite number above 0
    // gives cells of edge 1.
    explicit BoxGrid(double cell);

    // Files the record under every cell its box (lo, hi) covers; a box that
    // covers very many cells, or has a corner that is no finite number or
    // lies too far out for cells of this edge to count, is kept apart and
    // met by every query. A record filed again keeps its earlier cells too.
    void insert(std::int32_t index, Vec3 lo, Vec3 hi);

    // The records after `after` filed under a cell the box covers, or kept
    // apart, in ascending order, each once. A box that would be kept apart
    // meets every record.
    std::vector<std::int32_t> near(std::int32_t after, Vec3 lo, Vec3 hi) const;

private:
    using Key = CellKey;
    using KeyHash = CellKeyHash;
    struct Range {
        Key lo, hi;
        std::int64_t cells = 0;  // saturated at the limit
    };
    Range range_of(Vec3 lo, Vec3 hi) const;

    double cell_;
    FlatCellMap<Key, std::int32_t, KeyHash> cells_;  // each cell's number in lists_
    std::vector<std::vector<std::int32_t>> lists_;
    std::vector<std::int32_t> apart_;
};

}  // namespace kv
