/*
 * Grows a counted list by a whole batch in one allocation; flush hands over the gathered
 * references this way and keeps them for another try when memory is refused.
 */
#include "constraints/relations/unique_refs.h"

#include <algorithm>
#include <cstddef>

#include "foundation/core/memory.h"

namespace kv {

bool append_all(CountedRefs& list, const std::vector<ObjectRef>& entries) {
    if (entries.empty()) return true;
    ObjectRef** array = list.refs();
    const std::int32_t before = list.count();
    const std::int32_t n = before + static_cast<std::int32_t>(entries.size());
    // Entries count from 1, so slot 0 is extra: 3 listed and 2 added take 6 slots.
    const std::size_t bytes = (static_cast<std::size_t>(n) + 1) * sizeof(ObjectRef);
    auto* block =
        static_cast<ObjectRef*>(*array != nullptr ? mem_realloc(4020, *array, bytes) : mem_alloc(2039, bytes));
    if (block == nullptr) return false;
    if (*array == nullptr) block[0] = ObjectRef{};
    std::copy(entries.begin(), entries.end(), block + before + 1);
    *array = block;
    *list.counter() = n;
    return true;
}

void UniqueRefs::flush() {
    if (append_all(list_, added_)) added_.clear();
}

}  // namespace kv
