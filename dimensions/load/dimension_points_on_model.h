// The origins of linear and ordinate dimensions tied to the model's points,
// planes and centre marks.
#pragma once

#include <cstdint>

#include "model/refs/object_ref.h"

namespace kv {

// Finds the POINTs at a linear dimension's two origins (or the centre mark
// whose line ends there) and puts each POINT on its extension-line plane.
// Nothing for any other record.
void constrain_linear_dimension_points(std::int32_t index);
// Finds or makes the POINTs at an ordinate dimension's datum and feature
// location and measures its leader from the feature plane.
void constrain_ordinate_points(std::int32_t index);
// Does nothing: the constraint step that visits linear dimensions has no
// work for one here.
void linear_dimension_noop(std::int32_t index, ObjectRef dimension);

}  // namespace kv
