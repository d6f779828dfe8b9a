// The part origin: a POINT where three planes normal to the world axes meet,
// read at the load from the point the user picked or from the first entity of
// the "PORIGIN" block definition, else at (0,0,0). The same point on axis
// planes serves the centres of circles and arcs.
#pragma once

#include <cstdint>

#include "foundation/geometry/vectors.h"
#include "host/include/ads_types.h"
#include "model/load_services.h"
#include "model/object_ref.h"
#include "model/objects/point_objects.h"

namespace kv {

// What the origin asks of the constraint layer. Until the constraint layer
// installs its answers no surface is made a member of a point, and the
// origin's point is defined on its three planes directly.
struct PartOriginServices {
    // The relation that makes a surface a defining member of a point; 1 when
    // made.
    int (*attach_point_to_surface)(std::int32_t site, std::int32_t check, ObjectRef point, ObjectRef surface) =
        [](std::int32_t, std::int32_t, ObjectRef, ObjectRef) { return 0; };
    // The origin's point made to meet its planes normal to X, Y and Z.
    void (*attach_to_axis_planes)(ObjectRef point, ObjectRef x, ObjectRef y, ObjectRef z) = define_point_3_surfaces;
};
PartOriginServices& part_origin_services();

// The point attached to each plane in axis order through the relation above;
// what the constraint layer puts in for the origin's point.
void attach_in_axis_order(ObjectRef point, ObjectRef x, ObjectRef y, ObjectRef z);

// A POINT at p on the planes through p normal to X, Y and Z; existing planes
// are reused, except the model's own reference planes.
ObjectRef make_point_on_axis_planes(Vec3 p);

// The load step that builds the model's first part origin; 1 when its point
// and three planes were set.
int load_part_origin();

// Makes the "PORIGIN" definition with its POINT at p, or moves the POINT of
// the existing one there (off a locked layer); nothing when every layer is
// locked.
void make_part_origin_block(Vec3 p);

}  // namespace kv
