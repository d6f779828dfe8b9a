// Small questions and settings about dimension records that the drawing
// steps and the dimension geometry share: whether a surface is measured by
// a linear dimension, and the locked-layer mark of a dimension's value item.
#pragma once

#include <cstdint>

#include "model/object_ref.h"

namespace kv {

// 1 when some linear dimension (types 0, 1, 128, 129) has the object as one
// of its two extension-line surfaces; 0 for the null reference.
int dimension_uses_surface(ObjectRef surface);

// Gives the dimension's main object the record's locked-layer mark, so that
// its writers leave an entity on a locked layer as it is.
void mark_dimension_layer_lock(std::int32_t index);

}  // namespace kv
