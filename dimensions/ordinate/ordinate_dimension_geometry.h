// Ordinate dimensions in the model: the measured axis and value a dimension
// is read with, and the datum and feature planes the load stage places.
#pragma once

#include <cstdint>

#include "foundation/geometry/axes.h"
#include "model/refs/object_ref.h"

namespace kv {

// Works out the measured axis and value of a read dimension (types 6, 70,
// 134, 198).
void measure_ordinate_dimension(std::int32_t index);
// The datum plane (through group 10) and the feature plane (through group
// 13), both normal to the measured axis; nothing is written for a bad index.
void ordinate_planes(std::int32_t index, PlaneValue* datum, PlaneValue* feature);
// The load stage step: 0, or the break flag.
std::int32_t load_ordinate_dimensions();
// Ties the feature plane to the datum plane by the dimension's value item.
void load_ordinate_dimension(std::int32_t index);
// Finds or makes the datum and feature planes, the POINTs at the datum and
// the feature and the leader offsets.
void place_ordinate_planes(std::int32_t index);
// The surface the datum POINT is defined on that is neither the drawing
// plane nor the datum plane; null when there is none.
ObjectRef ordinate_third_surface(std::int32_t index);

}  // namespace kv
