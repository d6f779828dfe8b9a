/*
 * Holds one shared counter, handed out by reference for callers to change.
 */
#include "constraints/constraint_count.h"

namespace kv {

std::int32_t& dimension_constraint_count() {
    static std::int32_t count = 0;
    return count;
}

}  // namespace kv
