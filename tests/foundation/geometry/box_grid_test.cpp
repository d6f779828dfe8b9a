// The box grid hands out, after a given record, every record whose box
// shares a cell with the asked box, in order and once, and always the
// records whose boxes were too large to file.
#include "foundation/geometry/box_grid.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace kv {
namespace {

TEST(BoxGrid, HandsOutTheLaterRecordsNearABox) {
    BoxGrid grid(1.0);
    grid.insert(1, {0, 0, 0}, {0.5, 0.5, 0});
    grid.insert(2, {0.9, 0, 0}, {3.2, 0.1, 0});      // across four cells
    grid.insert(3, {10, 10, 0}, {10.1, 10.1, 0});    // far away
    grid.insert(4, {-1e6, -1e6, 0}, {1e6, 1e6, 0});  // too large to file
    grid.insert(2, {0.9, 0, 0}, {20, 0.1, 0});       // filed again, grown
    grid.insert(5, {-0.2, -0.2, 0}, {-0.1, -0.1, 0});
    struct Case {
        const char* what;
        std::int32_t after;
        Vec3 lo, hi;
        std::vector<std::int32_t> want;
    };
    const Case cases[] = {
        {"near the first", 0, {0.2, 0.2, 0}, {0.3, 0.3, 0}, {1, 2, 4}},
        {"only later ones", 1, {0.2, 0.2, 0}, {0.3, 0.3, 0}, {2, 4}},
        {"along the grown record", 2, {15, 0, 0}, {15.1, 0, 0}, {4}},
        {"the grown record's new cells", 0, {15, 0, 0}, {15.1, 0, 0}, {2, 4}},
        {"across a cell edge", 0, {-0.05, -0.05, 0}, {0.01, 0.01, 0}, {1, 2, 4, 5}},
        {"far away", 0, {10.05, 10.05, 0}, {10.06, 10.06, 0}, {3, 4}},
        {"a box too large asks everything", 0, {-1e9, -1e9, 0}, {1e9, 1e9, 0}, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) EXPECT_EQ(grid.near(c.after, c.lo, c.hi), c.want) << c.what;
}

// Coordinates far out for the cell (an arc centre at 6e5 with cells of
// 4e-6, whose cell numbers once overflowed the key's hash), beyond any cell
// number, or no number at all: the grid still hands out every record whose
// box meets the asked one, and the far records are met by every query.
TEST(BoxGrid, FarAndNonFiniteCoordinatesAreStillFound) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double g = 1e-6;
    BoxGrid grid(4 * g);
    const auto at = [&](double x, double y) { return std::pair<Vec3, Vec3>{{x - g, y - g, -g}, {x + g, y + g, g}}; };
    const std::pair<Vec3, Vec3> boxes[] = {
        at(6e5, 0),
        at(-6e5, 7e5),
        at(0.5, 0.5),
        at(1e10, 1e10),
        at(1e300, 0),
        at(-1e300, 5),
        {{-inf, 0, 0}, {inf, 0, 0}},
        at(nan, 0),
        at(6e5, 0),
        at(1e11, -2.5e12),
    };
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(std::size(boxes)); ++i)
        grid.insert(i + 1, boxes[i].first, boxes[i].second);
    // Records out of the cells' reach (5 to 8, and 10 with cell numbers
    // above 2^52) are met by every query.
    const std::vector<std::int32_t> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    struct Case {
        const char* what;
        Vec3 lo, hi;
        std::vector<std::int32_t> want;
    };
    const Case cases[] = {
        {"a centre at 6e5, filed twice", {6e5 - g, -g, -g}, {6e5 + g, g, g}, {1, 5, 6, 7, 8, 9, 10}},
        {"a centre at -6e5, 7e5", {-6e5, 7e5, 0}, {-6e5, 7e5, 0}, {2, 5, 6, 7, 8, 10}},
        {"near the origin", {0.5, 0.5, 0}, {0.5, 0.5, 0}, {3, 5, 6, 7, 8, 10}},
        {"cell numbers near the limit", {1e10, 1e10, 0}, {1e10, 1e10, 0}, {4, 5, 6, 7, 8, 10}},
        {"cell numbers beyond it", {1e11, -2.5e12, 0}, {1e11, -2.5e12, 0}, all},
        {"a far query", {1e300, 0, 0}, {1e300, 0, 0}, all},
        {"an infinite query", {-inf, -inf, -inf}, {inf, inf, inf}, all},
        {"a query that is no number", {nan, 0, 0}, {nan, 0, 0}, all},
        {"nothing filed here", {3, 3, 0}, {3, 3, 0}, {5, 6, 7, 8, 10}},
    };
    for (const Case& c : cases) EXPECT_EQ(grid.near(0, c.lo, c.hi), c.want) << c.what;
}

// A cell edge that is no finite number above 0 gives cells of edge 1.
TEST(BoxGrid, ACellEdgeThatIsNoNumberGivesCellsOfOne) {
    const double inf = std::numeric_limits<double>::infinity();
    for (const double edge : {inf, -inf, std::numeric_limits<double>::quiet_NaN(), 0.0, -2.0}) {
        BoxGrid grid(edge);
        grid.insert(1, {0.1, 0.1, 0}, {0.2, 0.2, 0});
        grid.insert(2, {5.1, 0.1, 0}, {5.2, 0.2, 0});
        EXPECT_EQ(grid.near(0, {0.9, 0.9, 0}, {0.9, 0.9, 0}), std::vector<std::int32_t>{1}) << edge;
        EXPECT_EQ(grid.near(0, {5.5, 0.5, 0}, {5.5, 0.5, 0}), std::vector<std::int32_t>{2}) << edge;
    }
}

}  // namespace
}  // namespace kv
