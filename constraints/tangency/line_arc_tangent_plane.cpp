#include "constraints/tangency/line_arc_tangent_plane.h"

#include "constraints/tangency/plane_tangent.h"
#include "foundation/geometry/arcs.h"
#include "foundation/geometry/axes.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/arc_objects.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/plane_chains.h"
#include "model/objects/plane_objects.h"

namespace kv {

namespace {

// Tangency within 0.0001 of the radius.
constexpr std::int32_t kTightTangency = 999;

}  // namespace

std::int32_t add_tangent_plane_line_arc(ObjectRef line, ObjectRef arc) {
    ObjectRef side, other;
    get_end_members(line, &side, &other);
    if (side.serial < 1 || other.serial < 1) return 0;
    if (is_object_defined(side) != 0) return 1;
    const ArcRecord circle = stored_arc(arc);
    const PlaneValue plane = stored_plane(side);
    const Vec3 n = vec_normalize(plane.direction);
    const ObjectRef cylinder = arc_cylinder(arc);
    // The point of the circle nearest to the side plane, on its side.
    const double d = signed_plane_distance(circle.centre, plane.point, n);
    const double t = d <= 0.0 ? circle.radius1 : -circle.radius1;
    const Vec3 q = vec_add(circle.centre, vec_scale(n, t));
    const ObjectRef tangent = create_plane(current_model(), PlaneValue{q, n});
    constrain_plane_tangent(kTightTangency, tangent, cylinder);
    // The side plane becomes an offset of the tangent plane, unless it is a
    // two-point plane or already on the tangent plane's offset chain.
    dimension_plane_from_plane(side, tangent);
    return 1;
}

}  // namespace kv
