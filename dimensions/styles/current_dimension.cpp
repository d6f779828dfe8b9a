// Storage of the current dimension index.
#include "dimensions/styles/current_dimension.h"

namespace kv {
namespace {

std::int32_t& current_index() {
    static std::int32_t index = 0;
    return index;
}

}  // namespace

void set_current_dimension(std::int32_t index) { current_index() = index; }
std::int32_t current_dimension() { return current_index(); }
void reset_current_dimension() { current_index() = 0; }

}  // namespace kv
