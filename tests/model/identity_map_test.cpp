// Values by object identity answer as a plain map does, for the identities
// the dense arrays hold and for those of odd models and serials kept apart.
#include "model/identity_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <utility>

namespace kv {
namespace {

TEST(IdentityMap, AnswersAsAPlainMapForEveryKindOfIdentity) {
    // Models and serials of the dense arrays, their edges, and identities
    // outside them: model 0, negative numbers, large models and serials.
    const std::int32_t models[] = {1, 2, 0, 63, 64, -1, 1000, INT32_MAX};
    const std::int32_t serials[] = {1, 2, 3, 0, 4194303, 4194304, -5, INT32_MAX};
    IdentityMap map;
    std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> plain;
    std::mt19937 random(20261216);
    for (std::int32_t step = 0; step < 20000; ++step) {
        const std::int32_t model = models[random() % std::size(models)];
        // Most serials small and dense, some from the edge list.
        const std::int32_t serial =
            random() % 4 == 0 ? serials[random() % std::size(serials)] : static_cast<std::int32_t>(random() % 500);
        if (random() % 2 == 0) {
            const auto [value, fresh] = map.try_emplace(model, serial, step);
            const auto [at, plain_fresh] = plain.try_emplace({model, serial}, step);
            ASSERT_EQ(fresh, plain_fresh) << model << "," << serial;
            ASSERT_EQ(*value, at->second);
            // A value can be changed in place through the pointer.
            if (step % 7 == 0) *value = at->second = -step;
        } else {
            const std::int32_t* found = map.find(model, serial);
            const auto at = plain.find({model, serial});
            ASSERT_EQ(found != nullptr, at != plain.end()) << model << "," << serial;
            if (found != nullptr) {
                ASSERT_EQ(*found, at->second);
            }
        }
    }
    map.clear();
    for (const auto& [identity, value] : plain) EXPECT_EQ(map.find(identity.first, identity.second), nullptr);
    const auto [value, fresh] = map.try_emplace(1, 1, 5);
    EXPECT_TRUE(fresh);
    EXPECT_EQ(*value, 5);
}

}  // namespace
}  // namespace kv
