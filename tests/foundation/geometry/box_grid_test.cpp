// The box grid hands out, after a given record, every record whose box
// shares a cell with the asked box, in order and once, and always the
// records whose boxes were too large to file.
#include "foundation/geometry/box_grid.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kv
