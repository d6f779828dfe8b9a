// The display of angle value items: two legs from the vertex, the arc
// between them with a mark at each end, a cross at the vertex and the value
// with the degree glyph; an angular dimension from its current geometry, an
// item without drawing entity on an arc built from its planes and the pick.
#pragma once

#include <cstdint>

#include "foundation/geometry/arcs.h"
#include "foundation/geometry/axes.h"
#include "model/refs/object_ref.h"

namespace kv {

// Nothing for a value of exactly 0, 180 or 360 degrees.
void draw_angular_value(std::int32_t mode, ObjectRef item, PlaneValue pick);
void draw_angular_dimension(std::int32_t mode, ObjectRef item, std::int32_t index);
void draw_angle_value_item(std::int32_t mode, ObjectRef item, PlaneValue pick);
// The arc an angle value item without drawing entity is drawn on: about its
// vertex, through the pick's distance (at least three extension sizes),
// starting on the reference plane on the pick's side and sweeping the value
// into the angle plane. A degenerate arc at the pick when the item's planes
// are missing.
ArcRecord angle_item_arc(ObjectRef item, PlaneValue pick);

}  // namespace kv
