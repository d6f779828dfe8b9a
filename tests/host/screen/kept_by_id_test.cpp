#include "host/screen/kept_by_id.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace {

using host::KeptById;
using host::ObjectId;

// Random adds, finds and erasures answer as a map does, and a kept text
// stays where it was while thousands of others are added and erased
// around it (the screen hands out views into what it keeps).
TEST(KeptById, AnswersAsAMapAndKeepsEachThingInPlace) {
    KeptById<std::string> kept;
    std::map<ObjectId, std::string> model;
    std::mt19937 random(7);
    std::uniform_int_distribution<ObjectId> some_id(1, 5000);
    std::string& steady = kept[3];
    steady = "steady";
    model[3] = "steady";
    const char* steady_text = steady.data();
    for (int step = 0; step < 40000; ++step) {
        const ObjectId id = some_id(random);
        if (id == 3) continue;
        switch (step % 3) {
            case 0:
                kept[id] = std::to_string(step);
                model[id] = std::to_string(step);
                break;
            case 1:
                kept.erase(id);
                model.erase(id);
                break;
            default: {
                const std::string* found = kept.find(id);
                const auto it = model.find(id);
                ASSERT_EQ(found != nullptr, it != model.end()) << id;
                if (found != nullptr) {
                    EXPECT_EQ(*found, it->second) << id;
                }
            }
        }
        ASSERT_EQ(kept.size(), model.size());
    }
    EXPECT_EQ(kept.find(3), &steady);
    EXPECT_EQ(steady.data(), steady_text);
    EXPECT_EQ(steady, "steady");
    // An erased thing comes back empty, not as it was.
    kept[4] = "four";
    kept.erase(4);
    EXPECT_EQ(kept.find(4), nullptr);
    EXPECT_EQ(kept[4], "");
    kept.clear();
    EXPECT_EQ(kept.size(), 0u);
    EXPECT_EQ(kept.find(3), nullptr);
    EXPECT_EQ(kept.find(1u << 30), nullptr);
}

}  // namespace
