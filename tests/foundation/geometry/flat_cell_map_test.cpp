// The flat cell map answers as a node-based map does through any mix of
// filings, lookups and removals, also when many keys share one home slot
// and removals have to move later slots of a probe run back.
#include "foundation/geometry/flat_cell_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <set>

#include "foundation/geometry/cell_key.h"

namespace kv {
namespace {

// A hash that gives only a few values: long probe runs that wrap around
// the end of the table.
struct FewHashes {
    std::size_t operator()(const CellKey& k) const noexcept { return static_cast<std::size_t>((k.x + k.y) & 3); }
};

template <class Hash>
void agrees_with_a_node_map(std::uint32_t seed, std::int64_t spread) {
    FlatCellMap<CellKey, std::int32_t, Hash> flat;
    std::map<std::int64_t, std::int32_t> plain;  // keyed on x; y and z follow from x
    const auto key = [](std::int64_t x) { return CellKey{x, -x, 7}; };
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int64_t> pick(-spread, spread);
    for (std::int32_t step = 0; step < 4000; ++step) {
        const std::int64_t x = pick(random);
        switch (random() % 3) {
            case 0: {
                const auto [value, fresh] = flat.try_emplace(key(x), step);
                const auto [at, plain_fresh] = plain.try_emplace(x, step);
                ASSERT_EQ(fresh, plain_fresh) << "seed " << seed << " step " << step;
                ASSERT_EQ(*value, at->second);
                break;
            }
            case 1: ASSERT_EQ(flat.erase(key(x)), plain.erase(x) == 1) << "seed " << seed << " step " << step; break;
            default: {
                const std::int32_t* value = flat.find(key(x));
                const auto at = plain.find(x);
                ASSERT_EQ(value != nullptr, at != plain.end()) << "seed " << seed << " step " << step;
                if (value != nullptr) {
                    ASSERT_EQ(*value, at->second);
                }
            }
        }
        ASSERT_EQ(flat.size(), plain.size());
    }
    // Every key still filed is found with its value, and a walk meets each once.
    std::set<std::int64_t> walked;
    flat.for_each([&](const CellKey& k, std::int32_t value) {
        EXPECT_TRUE(walked.insert(k.x).second);
        EXPECT_EQ(plain.at(k.x), value);
    });
    EXPECT_EQ(walked.size(), plain.size());
    for (const auto& [x, value] : plain) {
        const std::int32_t* found = flat.find(key(x));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(*found, value);
    }
}

TEST(FlatCellMap, AnswersAsANodeMapThroughFilingsLookupsAndRemovals) {
    struct Case {
        const char* what;
        std::int64_t spread;
    };
    for (const Case& c :
         {Case{"few keys, often removed and filed again", 40}, Case{"many keys, the table grows", 5000}}) {
        SCOPED_TRACE(c.what);
        for (const std::uint32_t seed : {1u, 2u, 3u}) {
            agrees_with_a_node_map<CellKeyHash>(seed, c.spread);
            agrees_with_a_node_map<FewHashes>(seed, c.spread);
        }
    }
}

TEST(FlatCellMap, ValuesCanBeChangedInPlaceAndReservingKeepsTheEntries) {
    FlatCellMap<CellKey, std::int32_t, CellKeyHash> map;
    EXPECT_EQ(map.find({1, 2, 3}), nullptr);
    EXPECT_FALSE(map.erase({1, 2, 3}));
    for (std::int64_t x = 0; x < 100; ++x) map.try_emplace({x, 0, 0}, static_cast<std::int32_t>(x));
    *map.find({5, 0, 0}) = -5;
    map.reserve(10000);
    EXPECT_EQ(map.size(), 100u);
    EXPECT_EQ(*map.find({5, 0, 0}), -5);
    EXPECT_EQ(*map.find({99, 0, 0}), 99);
    const auto [value, fresh] = map.try_emplace({5, 0, 0}, 1);
    EXPECT_FALSE(fresh);
    EXPECT_EQ(*value, -5);
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.find({5, 0, 0}), nullptr);
}

}  // namespace
}  // namespace kv
