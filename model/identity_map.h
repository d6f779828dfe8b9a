// Small values by object identity (model, serial). A model hands out its
// serials one after another from 1, so the values of the first models sit
// in plain arrays indexed by serial: a lookup is one read of an array that
// stays small (four bytes an object), where a hashed map of nodes costs a
// division and a miss on a node of its own at every lookup. An identity of
// a model or serial outside those arrays is kept in a hashed table instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/geometry/flat_cell_map.h"

namespace kv {

class IdentityMap {
public:
    // The value filed under the identity, or null.
    const std::int32_t* find(std::int32_t model, std::int32_t serial) const {
        if (dense(model, serial)) {
            const auto m = static_cast<std::size_t>(model);
            const auto s = static_cast<std::size_t>(serial);
            if (m >= models_.size() || s >= models_[m].size() || models_[m][s] == kNone) return nullptr;
            return &models_[m][s];
        }
        return others_.find(key(model, serial));
    }
    std::int32_t* find(std::int32_t model, std::int32_t serial) {
        return const_cast<std::int32_t*>(static_cast<const IdentityMap&>(*this).find(model, serial));
    }

    // The value under the identity, filed with `value` when it had none;
    // true in the second member when it was filed now. The pointer holds
    // until the next filing.
    std::pair<std::int32_t*, bool> try_emplace(std::int32_t model, std::int32_t serial, std::int32_t value) {
        if (!dense(model, serial)) return others_.try_emplace(key(model, serial), value);
        const auto m = static_cast<std::size_t>(model);
        const auto s = static_cast<std::size_t>(serial);
        if (m >= models_.size()) models_.resize(m + 1);
        std::vector<std::int32_t>& values = models_[m];
        if (s >= values.size()) values.resize(s + 1, kNone);
        const bool fresh = values[s] == kNone;
        if (fresh) values[s] = value;
        return {&values[s], fresh};
    }

    void clear() {
        models_.clear();
        others_.clear();
    }

private:
    // A value no caller files: slots, list numbers and counts are never
    // this negative.
    static constexpr std::int32_t kNone = INT32_MIN;
    static constexpr std::int32_t kDenseModels = 64;
    static constexpr std::int32_t kDenseSerials = 1 << 22;

    struct KeyHash {
        std::size_t operator()(std::uint64_t k) const noexcept { return static_cast<std::size_t>(k); }
    };

    static bool dense(std::int32_t model, std::int32_t serial) {
        return model >= 0 && model < kDenseModels && serial >= 0 && serial < kDenseSerials;
    }
    static std::uint64_t key(std::int32_t model, std::int32_t serial) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(model)) << 32) |
               static_cast<std::uint32_t>(serial);
    }

    std::vector<std::vector<std::int32_t>> models_;
    FlatCellMap<std::uint64_t, std::int32_t, KeyHash> others_;
};

}  // namespace kv
