// A file's own state reached through its exported accessor. In a
// position-independent library the accessor is neither inlined nor cheap
// to call for every look-up, so its answer is kept once known.
#pragma once

#include <type_traits>

namespace kv {

template <auto& Accessor>
auto& kept_state() {
    static std::remove_reference_t<decltype(Accessor())>* state = nullptr;
    if (state == nullptr) [[unlikely]]
        state = &Accessor();
    return *state;
}

}  // namespace kv
