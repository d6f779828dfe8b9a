// The part origin: a POINT where three planes normal to the world axes meet,
// read at the load from the point the user picked or from the first entity of
// the "PORIGIN" block definition, else at (0,0,0). The same point on axis
// planes serves the centres of circles and arcs.
#pragma once

#include <cstdint>

#include "drawing/attach/point_attachment.h"
#include "foundation/geometry/vectors.h"
#include "host/include/ads_types.h"
#include "model/load_services.h"
#include "model/objects/point_objects.h"
#include "model/refs/object_ref.h"

namespace kv {

// The relation by which the origin and the completion steps make a surface a
// defining member of a point. The default is the real relation; tests put a
// recorder in.
struct PartOriginServices {
    // 1 when made.
    int (*attach_point_to_surface)(std::int32_t site, std::int32_t check, ObjectRef point,
                                   ObjectRef surface) = kv::attach_point_to_surface;
};
PartOriginServices& part_origin_services();

// The point attached to each plane in axis order through the relation above;
// how the origin's point meets its planes normal to X, Y and Z.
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
