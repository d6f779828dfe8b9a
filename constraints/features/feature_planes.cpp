/*
 * Turns directions and points into normals and plane objects through the model's plane lookups.
 */
#include "constraints/features/feature_planes.h"

#include "foundation/geometry/axes.h"
#include "model/objects/plane_chains.h"
#include "model/value_tables.h"

namespace kv {

Vec3 snapped(Vec3 direction) {
    Vec3 normal = direction;
    // Any result other than 1 leaves the caller's direction unchanged, not normalized.
    if (find_plane_parallel(direction, &normal) == 1) return normal;
    return direction;
}

ObjectRef plane_through(Vec3 point, Vec3 normal) {
    PlaneValue value = make_axis(point, normal);
    return plane_object_for(&value);
}

}  // namespace kv
