// The entities the current change touches: 1 when the record is on the
// change list.
#pragma once

#include <cstdint>

namespace kv {

int is_changed_entity(std::int32_t index);

}  // namespace kv
