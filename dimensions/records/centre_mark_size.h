// The centre mark a radius or diameter dimension's block draws at its
// centre: its size as the block shows it, and the host's DIMCEN set to it
// so that the dimension is drawn again with the mark it had.
#pragma once

#include <cstdint>

#include "foundation/geometry/vectors.h"

namespace kv {

// The size of the centre mark the record's block lines draw at the centre:
// the first pair of consecutive lines whose midpoints both lie within 1e-5
// of the centre, at distances within 1e-5 of each other, is the mark's
// cross; its size is half the first line's length, negative when further
// lines follow the pair (the centre lines). 0.0 without such a pair or for
// a bad index.
double measure_centre_mark_size(std::int32_t index, Vec3 centre);

// Keeps the measured size in the record's centre_mark_size and sets the
// host's "DIMCEN" to it; the status of the setting (the index check's
// answer for a bad index).
int set_dimcen_from_mark(std::int32_t index, Vec3 centre);

}  // namespace kv
