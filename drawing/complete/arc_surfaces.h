// Surfaces for arcs: every loaded arc, circle and ellipse becomes the section
// of a cylindrical face: a carrier CYLINDER standing on the drawing plane
// through its centre, the PLANE it lies in and radius value items, and the
// arc is redefined from them. Concentric arcs of one radius share their
// cylinder, arcs of one plane share the plane.
#pragma once

#include <cstdint>

#include "model/refs/object_ref.h"

namespace kv {

// The completion pass over the arc, circle and ellipse records; the number
// of such records met (0 when the load read no arc or the user broke off).
std::int32_t update_arcs();

// Gives one ARC object its centre, plane, cylinder and radius items.
void add_surfaces_to_arc(ObjectRef arc);

// A new radius value item: RADIAL and holding the radius without a base,
// otherwise a copy of the base that follows it.
ObjectRef make_radius_value(ObjectRef base, double radius);

}  // namespace kv
