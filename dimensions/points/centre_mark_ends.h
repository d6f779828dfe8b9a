// The line end of a centre mark near a point: the marks of the drawing
// first, then the centre-mark lines kept by radius and diameter dimensions.
#pragma once

#include <cstdint>

#include "foundation/geometry/vectors.h"
#include "model/entity_table.h"

namespace kv {

// Searches the centre-mark records, then the radius and diameter dimension
// records (types 3, 4, 131, 132), each in table order, for a line whose
// first point (end 1) or else second point (end 2) lies within the
// tolerance of the point. 1 with the record, the line (from 0) and the end
// in *found; 0 (and *found untouched) when none, or on a user break.
int find_center_mark_end(Vec3 point, double tolerance, EntityLink* found);

}  // namespace kv
