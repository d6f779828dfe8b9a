// The on-screen display of dimensions as temporary vectors: a dimension's
// outline from its text to its definition points, a centre mark, and a value
// item drawn at the pick point by its kind.
#pragma once

#include <cstdint>

#include "foundation/geometry/axes.h"
#include "model/object_ref.h"

namespace kv {

// Lines from the dimension record's text box to its definition points.
void draw_dimension_outline(std::int32_t index);
// A centre-mark record.
void draw_centre_mark(std::int32_t index);
// The value item at the pick point, by its kind; mode 1 in the highlight
// colour.
void draw_dimension_value(std::int32_t mode, PlaneValue pick, ObjectRef item);

}  // namespace kv
