// The boxes by place: on random layouts and degenerate ones (all on one
// spot, all along a line, small boxes mixed with ones as wide as the whole,
// boxes that are not finite) every box that meets a query box is among the
// answer, for queries inside, around and beyond the boxes; and a query
// near a few small boxes of many is answered by few.
#include "constraints/curves/box_levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace kv {
namespace {

using Boxes = std::vector<std::pair<std::int32_t, PlaneBox>>;

// Edges are inclusive, so boxes that only touch still meet. A comparison with NaN is false, so a
// NaN edge never separates two boxes. The reversed box 5..4 meets a query only if it reaches from
// 4 or below to 5 or above in u.
bool meet(const PlaneBox& a, const PlaneBox& b) {
    return !(a.hi_u < b.lo_u || b.hi_u < a.lo_u || a.hi_v < b.lo_v || b.hi_v < a.lo_v);
}

PlaneBox box_at(double u, double v, double w, double h) { return PlaneBox{u, u + w, v, v + h}; }

struct Layout {
    std::string what;
    Boxes boxes;
};

std::vector<Layout> layouts() {
    // The fixed seed repeats the same layouts on each run, so a failing box id can be looked up
    // again.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> place(-500.0, 500.0), size(0.0, 20.0);
    std::vector<Layout> out;
    Layout random{"random", {}};
    for (int i = 1; i <= 600; ++i) random.boxes.push_back({i, box_at(place(rng), place(rng), size(rng), size(rng))});
    out.push_back(random);
    Layout spot{"all on one spot", {}};
    // Zero-size boxes on the very point of the first fixed query below, so that query must return
    // all 300 ids.
    for (int i = 1; i <= 300; ++i) spot.boxes.push_back({i, box_at(3, 4, 0, 0)});
    out.push_back(spot);
    Layout row{"along one line", {}};
    // Steps of 0.5 under a length of 10 make neighbours overlap heavily, while the layout has no
    // extent at all in v.
    for (int i = 1; i <= 400; ++i) row.boxes.push_back({i, box_at(0.5 * i, 0, 10, 0)});
    out.push_back(row);
    Layout mixed{"small and whole-wide boxes", {}};
    for (int i = 1; i <= 400; ++i) {
        // Every tenth box runs from -600 to 600 in u, past both ends of the range where the small
        // ones are placed.
        mixed.boxes.push_back(
            {i, i % 10 == 0 ? box_at(-600, place(rng), 1200, size(rng)) : box_at(place(rng), place(rng), 1, 1)});
    }
    out.push_back(mixed);
    Layout odd{"not finite or reversed", {}};
    for (int i = 1; i <= 200; ++i) odd.boxes.push_back({i, box_at(place(rng), place(rng), 2, 2)});
    odd.boxes.push_back({201, PlaneBox{NAN, 0, 0, 1}});
    odd.boxes.push_back({202, PlaneBox{-INFINITY, INFINITY, 0, 1}});
    odd.boxes.push_back({203, PlaneBox{5, 4, 0, 1}});
    out.push_back(odd);
    return out;
}

TEST(BoxLevels, EveryBoxMeetingTheQueryIsAnswered) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> place(-700.0, 700.0), size(0.0, 60.0);
    for (const Layout& layout : layouts()) {
        SCOPED_TRACE(layout.what);
        BoxLevels levels;
        levels.build(layout.boxes);
        std::vector<PlaneBox> queries{box_at(3, 4, 0, 0), box_at(-2000, -2000, 4000, 4000), box_at(5000, 5000, 1, 1),
                                      PlaneBox{-INFINITY, INFINITY, -1, 1}};
        for (int i = 0; i < 300; ++i) queries.push_back(box_at(place(rng), place(rng), size(rng), size(rng)));
        for (const PlaneBox& q : queries) {
            const std::vector<std::int32_t> got = levels.near(q);
            ASSERT_TRUE(std::is_sorted(got.begin(), got.end()));
            // Looking at neighbours finds every duplicate only because the order was asserted
            // first; the binary search below relies on that order too.
            ASSERT_EQ(std::adjacent_find(got.begin(), got.end()), got.end()) << "each id once";
            for (const auto& [id, b] : layout.boxes) {
                // The check runs one way: extra ids are allowed, missing ones are not. The box
                // with a NaN edge is expected in every answer, even where its v range 0..1 lies
                // clear of the query and meet() says no.
                if (meet(b, q) || std::isnan(b.lo_u)) {
                    EXPECT_TRUE(std::binary_search(got.begin(), got.end(), id))
                        << "box " << id << " at " << b.lo_u << "," << b.lo_v << " missed by the query at " << q.lo_u
                        << "," << q.lo_v;
                }
            }
        }
        const std::vector<std::int32_t> all = levels.near(PlaneBox{NAN, 0, 0, 0});
        EXPECT_EQ(all.size(), layout.boxes.size()) << "a query that is not a box answers every id";
    }
}

TEST(BoxLevels, AQueryAmongManySmallBoxesIsAnsweredByFew) {
    Boxes boxes;
    std::int32_t id = 0;
    // Ids run fastest along j, so i = 50, j = 50 gets 50 * 100 + 50 + 1 = 5051, the id looked up
    // below.
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j) boxes.push_back({++id, box_at(10.0 * i, 10.0 * j, 2, 2)});
    boxes.push_back({++id, box_at(0, 0, 1000, 1000)});
    BoxLevels levels;
    levels.build(boxes);
    const std::vector<std::int32_t> got = levels.near(box_at(500.5, 500.5, 1, 1));
    EXPECT_TRUE(std::binary_search(got.begin(), got.end(), 5051)) << "the box at (500, 500)";
    EXPECT_TRUE(std::binary_search(got.begin(), got.end(), id)) << "the box over everything";
    // Only two boxes really meet the query, 5051 and the wide one; the limit leaves room for near
    // neighbours but fails an answer that returns a large share of the 10001.
    EXPECT_LT(got.size(), 40u);
}

}  // namespace
}  // namespace kv
