// Planes carried by the anchor of a block.
#include "constraints/blocks/block_chain.h"

#include <cmath>

#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "model/object_registry.h"
#include "model/objects/plane_objects.h"
#include "model/objects/point_objects.h"
#include "model/value_tables.h"

namespace kv {

std::int32_t carry_plane_by_point(std::int32_t, ObjectRef plane, ObjectRef anchor, ObjectRef) {
    // A serial of 0 or less marks a missing object, which is left alone.
    if (plane.serial <= 0 || anchor.serial <= 0) return 0;
    if (find_member(anchor, plane) > 0) return 0;
    PlaneValue value{};
    Vec3 p{};
    if (get_plane(&plane, &value) == 0 || get_point(&anchor, &p) == 0) return 0;
    // The distance is signed by the side of the plane, so fabs makes a point 5 units behind it
    // count the same as one 5 units in front.
    const double d = std::fabs(signed_plane_distance(p, value.point, value.direction));
    if (d > geometry_tolerances().up_length || object_construction(plane) == CONSTRUCTION_UNDEFINED)
        define_carried_plane(plane, anchor);
    return 0;
}

std::int32_t carry_point_planes(ObjectRef point, ObjectRef anchor, ObjectRef chain) {
    ObjectRef surfaces[3];
    point_surfaces(point, &surfaces[0], &surfaces[1], &surfaces[2]);
    std::int32_t count = 0;
    for (int i = 0; i < 3; ++i) {
        const ObjectRef s = surfaces[i];
        // The point may have fewer than three surfaces; the unused slots are skipped by their
        // serial before their construction is asked for.
        if (s.serial <= 0 || object_construction(s) != CONSTRUCTION_UNDEFINED) continue;
        if (object_type(s) != ModelType::PLANE || find_member(anchor, s) != 0) continue;
        // Counted before the call because carry_plane_by_point always answers 0 and cannot tell
        // whether it carried the plane.
        ++count;
        carry_plane_by_point(i + 2, s, anchor, chain);
    }
    return count;
}

}  // namespace kv
