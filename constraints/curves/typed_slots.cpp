/*
 * Keeps a count, by slot, of the registry's objects of one type, so that the number up to a slot
 * is found in logarithmic time. build scans the slots in use and notes the free ones; refresh then
 * looks only at slots that may have been filled since. Ranks are current as of the last of these
 * two calls.
 */
#include "constraints/curves/typed_slots.h"

#include <algorithm>
#include <utility>

#include "model/object_registry.h"

namespace kv {

namespace {

// The object a walk by type would give for the slot, or null.
ObjectRef walked_object(std::int32_t slot, ModelType type) {
    const RegistryEntry* e = registry_entry(slot);
    if (e == nullptr || e->name.model <= 0 || e->name.type != type) return ObjectRef{};
    return ObjectRef{e->name.model, e->name.serial, 0, slot, e->name.store_slot};
}

}  // namespace

void TypedSlots::build(ModelType type, std::function<void(std::int32_t, ObjectRef)> added) {
    type_ = type;
    added_ = std::move(added);
    tree_.assign(static_cast<std::size_t>(registry_capacity()) + 1, 0);
    slots_.clear();
    total_ = 0;
    free_.clear();
    next_free_ = 0;
    seen_used_ = registry_used();
    for (std::int32_t s = 1; s <= seen_used_; ++s) {
        const RegistryEntry* e = registry_entry(s);
        if (e != nullptr && e->name.serial == 0) free_.push_back(s);
        take(s);
    }
}

void TypedSlots::refresh() {
    // Stops at the first slot still free, which relies on free slots being filled from the lowest
    // up. A slot passed here is not looked at again.
    while (next_free_ < free_.size()) {
        const RegistryEntry* e = registry_entry(free_[next_free_]);
        if (e != nullptr && e->name.serial == 0) break;
        take(free_[next_free_++]);
    }
    const std::int32_t used = registry_used();
    for (std::int32_t s = seen_used_ + 1; s <= used; ++s) take(s);
    seen_used_ = std::max(seen_used_, used);
}

void TypedSlots::take(std::int32_t slot) {
    const ObjectRef object = walked_object(slot, type_);
    if (object.serial == 0) return;
    count_in(slot);
    if (added_) added_(slot, object);
}

void TypedSlots::count_in(std::int32_t slot) {
    if (static_cast<std::size_t>(slot) >= tree_.size()) {
        // The table grew: the counts are laid out again for the new size.
        std::size_t size = tree_.size() < 2 ? 2 : tree_.size();
        while (size <= static_cast<std::size_t>(slot)) size *= 2;
        // Counts cannot simply be extended, as the new higher entries also cover old slots, so
        // each known slot is counted in again.
        tree_.assign(size, 0);
        const std::vector<std::int32_t> kept = std::move(slots_);
        slots_.clear();
        total_ = 0;
        for (const std::int32_t s : kept) count_in(s);
    }
    slots_.push_back(slot);
    ++total_;
    // Each step adds the lowest set bit: slot 6 raises entries 6, 8, 16 and so on. rank removes
    // that bit instead, so 7 sums entries 7, 6 and 4.
    for (auto i = static_cast<std::size_t>(slot); i < tree_.size(); i += i & (~i + 1)) ++tree_[i];
}

std::int32_t TypedSlots::rank(std::int32_t slot) const {
    if (tree_.empty()) return 0;
    std::int32_t n = 0;
    auto i = std::min(static_cast<std::size_t>(slot < 0 ? 0 : slot), tree_.size() - 1);
    for (; i > 0; i -= i & (~i + 1)) n += tree_[i];
    return n;
}

}  // namespace kv
