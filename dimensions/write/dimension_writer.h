// Writing a dimension back: the writer of one dimension record.
#pragma once

#include <cstdint>

namespace kv {

int write_dimension(std::int32_t index);

}  // namespace kv
