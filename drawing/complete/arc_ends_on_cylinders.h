// Arc ends on cylinders: where the plane through an arc's end point carries a
// distance dimension measured from a plane through the arc's centre, the
// dimension is measured from the cylinder instead, so that a change of the
// arc's radius or centre carries the end point along.
#pragma once

#include <cstdint>
#include <span>

#include "model/refs/object_ref.h"

namespace kv {

// Every CYLINDER of the registry; 1 when the user broke off, else 0.
std::int32_t constrain_arcs_on_cylinders();

// The arcs of one cylinder; 1 when the user broke off, else 0.
std::int32_t constrain_cylinder_arcs(ObjectRef cylinder);
// The same for the cylinder's arcs as given (in registry order).
std::int32_t constrain_arcs_of(ObjectRef cylinder, std::span<const ObjectRef> arcs);

// One arc end point.
void constrain_arc_end_to_cylinder(ObjectRef point, ObjectRef cylinder);

// The surface when its dimension now measures from the cylinder to the
// point, else null.
ObjectRef move_end_plane_dimension_to_cylinder(ObjectRef point, ObjectRef surface, ObjectRef cylinder);

}  // namespace kv
