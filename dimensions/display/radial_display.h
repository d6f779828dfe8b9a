// The display of radius and diameter value items: a dimension of the
// drawing from its current points (the line with its arrows, the leader to
// the text, a cross at the centre and the text), an item without drawing
// entity across the cylinder or arc it sizes, towards the pick.
#pragma once

#include <cstdint>

#include "foundation/geometry/axes.h"
#include "model/refs/object_ref.h"

namespace kv {

void draw_diametral_value(std::int32_t mode, ObjectRef item, PlaneValue pick);
void draw_radial_value(std::int32_t mode, ObjectRef item, PlaneValue pick);
void draw_diameter_dimension(std::int32_t mode, ObjectRef item, std::int32_t index);
void draw_diameter_value_item(std::int32_t mode, ObjectRef item, PlaneValue pick);
void draw_radius_dimension(std::int32_t mode, ObjectRef item, std::int32_t index);
void draw_radius_value_item(std::int32_t mode, ObjectRef item, PlaneValue pick);

}  // namespace kv
