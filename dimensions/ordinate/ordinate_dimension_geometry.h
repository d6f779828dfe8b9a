// Ordinate dimensions in the model: the measured axis and value a dimension
// is read with, and the datum and feature planes the load stage places.
#pragma once

#include <cstdint>

namespace kv {

// Works out the measured axis and value of a read dimension (types 6, 70,
// 134, 198).
void measure_ordinate_dimension(std::int32_t index);
// The load stage step: 0, or the break flag.
std::int32_t load_ordinate_dimensions();

}  // namespace kv
