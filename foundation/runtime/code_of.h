// The number behind a code family's enumerator, for the one place where a
// code crosses to the host, a file or a printed text, or indexes a table.
#pragma once

#include <type_traits>

namespace kv {

template <class E>
requires std::is_enum_v<E>
constexpr std::underlying_type_t<E> code_of(E code) { return static_cast<std::underlying_type_t<E>>(code); }

}  // namespace kv
