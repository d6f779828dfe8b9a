// Linear and aligned dimensions in the model: the measuring direction and
// length a dimension is read with, and the extension-line planes tied by a
// value item that the load stage places.
#pragma once

#include <cstdint>

namespace kv {

// Works out the measuring direction and length of a read dimension (types
// 0, 1, 128, 129); a dimension of no length is marked deleted.
void measure_linear_dimension(std::int32_t index);

}  // namespace kv
