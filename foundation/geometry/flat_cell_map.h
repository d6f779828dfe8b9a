// A map from grid cells to small values kept in two arrays: the cells in
// one, and an open-addressing table (linear probing) of 8-byte slots that
// point into it. A cell costs no allocation of its own, and a lookup reads
// neighbouring slots of one block instead of following a chain of
// separately allocated nodes. The grids file tens of thousands of cells per
// step; one allocation per cell was most of their cost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kv {

template <class Key, class Value, class Hash>
class FlatCellMap {
public:
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

    // Room for n cells without a rehash.
    void reserve(std::size_t n) {
        items_.reserve(n);
        std::size_t want = kFirstCapacity;
        while (want < 2 * n) want *= 2;
        if (want > slots_.size()) rehash(want);
    }

    void clear() {
        items_.clear();
        slots_.clear();
    }

    // The value filed under the key, or null.
    const Value* find(const Key& key) const {
        const std::size_t at = slot_of(key, hash_of(key));
        return at == kNone ? nullptr : &items_[item_at(at)].value;
    }
    Value* find(const Key& key) { return const_cast<Value*>(std::as_const(*this).find(key)); }

    // The value under the key, filed with `value` when the key had none;
    // true in the second member when it was filed now. The pointer holds
    // until the next insertion or removal.
    std::pair<Value*, bool> try_emplace(const Key& key, const Value& value) {
        if (2 * (items_.size() + 1) > slots_.size()) rehash(slots_.empty() ? kFirstCapacity : 2 * slots_.size());
        const std::uint64_t h = hash_of(key);
        std::size_t at = home(h);
        for (; slots_[at] != 0; at = next(at)) {
            if (tag_of(slots_[at]) == tag(h) && items_[item_at(at)].key == key)
                return {&items_[item_at(at)].value, false};
        }
        items_.push_back(Item{key, value});
        slots_[at] = slot_value(h, items_.size() - 1);
        return {&items_.back().value, true};
    }

    // Removes the key's entry. Later slots of its probe run move back, so
    // that every lookup still finds them without markers of removal, and
    // the last item takes the removed item's place in the item array.
    bool erase(const Key& key) {
        const std::size_t at = slot_of(key, hash_of(key));
        if (at == kNone) return false;
        const std::size_t item = item_at(at);
        std::size_t hole = at;
        for (std::size_t probe = next(hole); slots_[probe] != 0; probe = next(probe)) {
            const std::size_t want = home(hash_of(items_[item_at(probe)].key));
            // The slot may fill the hole when its home does not lie in the
            // cyclic range (hole, probe].
            const bool home_after_hole =
                hole <= probe ? (want > hole && want <= probe) : (want > hole || want <= probe);
            if (home_after_hole) continue;
            slots_[hole] = slots_[probe];
            hole = probe;
        }
        slots_[hole] = 0;
        const std::size_t last = items_.size() - 1;
        if (item != last) {
            const std::uint64_t h = hash_of(items_[last].key);
            const std::size_t moved = slot_of(items_[last].key, h);
            slots_[moved] = slot_value(h, item);
            items_[item] = items_[last];
        }
        items_.pop_back();
        return true;
    }

    // Calls f(key, value) for every entry, in no particular order.
    template <class F>
    void for_each(F f) const {
        for (const Item& i : items_) f(i.key, i.value);
    }

private:
    static constexpr std::size_t kFirstCapacity = 16;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    struct Item {
        Key key;
        Value value;
    };

    // The hash's bits mixed once more, so that keys whose hashes differ
    // only in their high bits still spread over a power-of-two table.
    static std::uint64_t hash_of(const Key& key) {
        std::uint64_t h = static_cast<std::uint64_t>(Hash{}(key));
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDULL;
        h ^= h >> 33;
        return h;
    }
    // A slot holds the high half of its key's hash, which tells most keys
    // apart without reading the item, and the item's number plus one (0 is
    // an empty slot).
    static std::uint32_t tag(std::uint64_t h) { return static_cast<std::uint32_t>(h >> 32); }
    static std::uint32_t tag_of(std::uint64_t slot) { return static_cast<std::uint32_t>(slot >> 32); }
    static std::uint64_t slot_value(std::uint64_t h, std::size_t item) {
        return (static_cast<std::uint64_t>(tag(h)) << 32) | static_cast<std::uint64_t>(item + 1);
    }
    std::size_t item_at(std::size_t at) const { return static_cast<std::size_t>(slots_[at] & 0xFFFFFFFFULL) - 1; }
    std::size_t home(std::uint64_t h) const { return static_cast<std::size_t>(h) & (slots_.size() - 1); }
    std::size_t next(std::size_t at) const { return (at + 1) & (slots_.size() - 1); }

    std::size_t slot_of(const Key& key, std::uint64_t h) const {
        if (slots_.empty()) return kNone;
        for (std::size_t at = home(h); slots_[at] != 0; at = next(at)) {
            if (tag_of(slots_[at]) == tag(h) && items_[item_at(at)].key == key) return at;
        }
        return kNone;
    }

    void rehash(std::size_t capacity) {
        slots_.assign(capacity, 0);
        for (std::size_t i = 0; i < items_.size(); ++i) {
            const std::uint64_t h = hash_of(items_[i].key);
            std::size_t at = home(h);
            while (slots_[at] != 0) at = next(at);
            slots_[at] = slot_value(h, i);
        }
    }

    std::vector<Item> items_;           // the cells, in the order they were filed (until a removal)
    std::vector<std::uint64_t> slots_;  // a power of two in size, at most half used
};

}  // namespace kv
