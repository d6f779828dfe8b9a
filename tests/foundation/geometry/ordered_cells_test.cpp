// Ordered cells: a walk over several cells' lists hands out the indices
// after a bound in ascending order, each once, and stops at the first the
// caller takes; spans refuse values no cell can hold.
#include "foundation/geometry/ordered_cells.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace kv {
namespace {

TEST(OrderedCells, WalksTheListsInOrderOnceAndStopsAtTheFirstTaken) {
    OrderedCells cells;
    const CellKey4 a{{0, 0, 0}, 0}, b{{1, 0, 0}, 0}, c{{0, 0, 0}, 1};
    for (const std::int32_t i : {1, 4, 9, 12}) cells.file(a, i);
    for (const std::int32_t i : {2, 4, 12, 30}) cells.file(b, i);
    cells.file(b, 7);  // filed again later, out of order: kept in order
    cells.file(b, 4);  // and once
    cells.file(c, 3);
    ASSERT_EQ(cells.find({{5, 5, 5}, 0}), nullptr);
    EXPECT_EQ(*cells.find(b), (std::vector<std::int32_t>{2, 4, 7, 12, 30}));
    const std::vector<const std::vector<std::int32_t>*> lists{cells.find(a), cells.find(b)};
    struct Case {
        const char* what;
        std::int32_t after, take;  // take: the index the caller takes
        std::vector<std::int32_t> seen;
        std::int32_t found;
    };
    const Case cases[] = {
        {"none taken: all, in order, once", 0, -1, {1, 2, 4, 7, 9, 12, 30}, 0},
        {"only after the bound", 4, -1, {7, 9, 12, 30}, 0},
        {"stops at the first taken", 0, 7, {1, 2, 4, 7}, 7},
        {"a bound past every index", 30, -1, {}, 0},
    };
    for (const Case& k : cases) {
        std::vector<std::int32_t> seen;
        const std::int32_t found = first_in_order(lists, k.after, [&](std::int32_t i) {
            seen.push_back(i);
            return i == k.take;
        });
        EXPECT_EQ(seen, k.seen) << k.what;
        EXPECT_EQ(found, k.found) << k.what;
    }
    EXPECT_EQ(count_after(lists, 4), 5u);  // 9, 12 and 7, 12, 30
}

TEST(OrderedCells, SpansOfTooManyCellsOrNoNumbersAreRefused) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double lo[2], hi[2], edge;
        bool ok;
        std::int64_t cells;
    };
    const Case cases[] = {
        {"two by two", {0.5, -0.5}, {1.5, 0.5}, 1.0, true, 4},
        {"one cell", {0.1, 0.1}, {0.2, 0.2}, 1.0, true, 1},
        {"too many cells", {0, 0}, {100, 1}, 1.0, false, 0},
        {"infinite", {-inf, 0}, {0, 0}, 1.0, false, 0},
        {"no number", {nan, 0}, {0, 0}, 1.0, false, 0},
        {"beyond any cell number", {1e300, 0}, {1e300, 0}, 1e-6, false, 0},
        {"an edge that is no number", {0, 0}, {1, 1}, nan, false, 0},
    };
    for (const Case& k : cases) {
        CellSpan span;
        ASSERT_EQ(cell_span(k.lo, k.hi, 2, k.edge, 64, span), k.ok) << k.what;
        if (!k.ok) continue;
        std::int64_t n = 0;
        for_each_cell(span, [&](const CellKey4&) { ++n; });
        EXPECT_EQ(n, k.cells) << k.what;
    }
}

}  // namespace
}  // namespace kv
