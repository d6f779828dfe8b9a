#include "constraints/relations/unique_refs.h"

#include <algorithm>
#include <cstddef>

#include "foundation/runtime/memory.h"

namespace kv {

void UniqueRefs::flush() {
    if (added_.empty()) return;
    ObjectRef** array = list_.refs();
    const std::int32_t before = list_.count();
    const std::int32_t n = before + static_cast<std::int32_t>(added_.size());
    const std::size_t bytes = (static_cast<std::size_t>(n) + 1) * sizeof(ObjectRef);
    auto* block =
        static_cast<ObjectRef*>(*array != nullptr ? mem_realloc(4020, *array, bytes) : mem_alloc(2039, bytes));
    if (block == nullptr) return;
    if (*array == nullptr) block[0] = ObjectRef{};
    std::copy(added_.begin(), added_.end(), block + before + 1);
    *array = block;
    *list_.counter() = n;
    added_.clear();
}

}  // namespace kv
