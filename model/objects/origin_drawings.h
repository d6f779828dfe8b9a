// The model objects the overlay draws: the part-origin marker, the axes of
// the second part origin and a plane's normal, in the overlay's colours.
#pragma once

#include "foundation/geometry/vectors.h"
#include "model/refs/object_ref.h"

namespace kv {

// A circle across the view at the part origin, two opposite quadrants
// hatched, in the part-origin colour.
void draw_origins();
// The UCS axes at the second part origin, labelled X, Y and Z, when it is
// another point than the first.
void draw_part_axes();
// A short stroke from p along the plane's unit normal; nothing for another
// object.
void draw_plane_normal(Vec3 p, ObjectRef object);

// Puts the two origin drawers into the overlay's slots.
void install_origin_drawings();

}  // namespace kv
