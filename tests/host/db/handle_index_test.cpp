// The highest handle number at or above a floor, as taking back an undo
// step asks it, must be what a pass over every handle gives, however the
// handles were added and dropped: the index keeps a bound it lowers as it
// walks, and a stale bound (the top handles erased) must not hide or
// invent a number.
#include "host/db/handle_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>

namespace {

std::string hex(std::uint64_t n) {
    char text[20];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(n));
    return text;
}

std::uint64_t highest_by_pass(const std::map<std::uint64_t, host::ObjectId>& live, std::uint64_t floor) {
    std::uint64_t top = 0;
    for (const auto& [n, id] : live)
        if (n >= floor) top = n;
    return top;
}

TEST(HandleIndex, HighestNumberFromAFloorIsWhatAPassOverEveryHandleGives) {
    struct Case {
        const char* what;
        std::uint64_t span;  // numbers drawn from 1..span
        int steps;
    };
    const Case cases[] = {
        {"a few handles far apart", 1u << 30, 300},
        {"a dense run, its top often dropped", 200, 3000},
        {"a mid-sized drawing", 5000, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::mt19937_64 random(42);
        host::HandleIndex index;
        std::map<std::uint64_t, host::ObjectId> live;
        host::ObjectId next_id = 1;
        for (int step = 0; step < c.steps; ++step) {
            const std::uint64_t n = 1 + random() % c.span;
            switch (random() % 4) {
                case 0:
                case 1:
                    index.set(hex(n), next_id);
                    live[n] = next_id++;
                    break;
                case 2:
                    if (!live.empty()) {
                        // Drop the highest most of the time: a stale bound.
                        auto it = random() % 3 != 0 ? std::prev(live.end()) : live.lower_bound(n);
                        if (it == live.end()) it = live.begin();
                        index.erase(hex(it->first), it->second);
                        live.erase(it);
                    }
                    break;
                default: {
                    const std::uint64_t floor = random() % 2 == 0 ? n : (live.empty() ? 0 : live.rbegin()->first);
                    ASSERT_EQ(index.highest_number_from(floor), highest_by_pass(live, floor)) << "floor " << floor;
                }
            }
        }
        for (std::uint64_t floor : {std::uint64_t{0}, std::uint64_t{1}, c.span / 2, c.span, c.span + 1})
            EXPECT_EQ(index.highest_number_from(floor), highest_by_pass(live, floor)) << "floor " << floor;
    }
}

TEST(HandleIndex, HandlesNotInTheUsualFormAreNotNumbers) {
    host::HandleIndex index;
    index.set("0FF", 1);  // a leading zero: kept as text
    index.set("zz", 2);
    EXPECT_EQ(index.highest_number_from(0), 0u);
    index.set("1F", 3);
    EXPECT_EQ(index.highest_number_from(0), 0x1Fu);
    EXPECT_EQ(index.highest_number_from(0x20), 0u);
    EXPECT_EQ(index.find("0ff"), 1u);
}

}  // namespace
