// A centre kept on another cylinder: the incidence is a member of the centre
// point, with the radial plane through it as the third surface that fixes
// where on the circle it stands.
#include "constraints/relations/cylinder_pairs.h"

#include <cmath>

#include "constraints/attach/point_attachment.h"
#include "constraints/driver/dimension_constraints.h"
#include "foundation/geometry/axes.h"
#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "foundation/runtime/break_gates.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/plane_objects.h"
#include "model/value_tables.h"

namespace kv {

namespace {

constexpr SiteId kOuterGate = 3649;
constexpr SiteId kInnerGate = 3650;
constexpr std::int32_t kCentreOnFirstSite = 456;
constexpr std::int32_t kCentreOnSecondSite = 457;
constexpr std::int32_t kRadialPlaneSite = 499;

bool takes_part(ObjectRef cylinder) { return object_construction(cylinder) != CYLINDER_CONCENTRIC; }

// 1 when a dimension measures between the two: one that has the first among
// its members and the second as its member 1 or 2.
bool measured_between(ObjectRef y1, ObjectRef y2) {
    std::int32_t cursor = 0;
    ObjectRef dimension;
    while (next_dependent(y1, ModelType::DIMENSION, &dimension, &cursor) == 1) {
        if (get_member(1, dimension).serial == y2.serial || get_member(2, dimension).serial == y2.serial) return true;
        if (check_loop_break(kOuterGate) != 0) return false;
    }
    return false;
}

void centre_on_cylinder(std::int32_t site, ObjectRef centre, ObjectRef cylinder) {
    attach_point_to_surface(site, 1, centre, cylinder);
    ++dimension_constraint_count();
    attach_to_radial_plane(centre, cylinder);
}

}  // namespace

std::int32_t constrain_cylinder_pairs() {
    std::int32_t outer = 0;
    ObjectRef y1;
    while (next_object_of_type(ModelType::CYLINDER, &outer, &y1) == 1) {
        if (check_loop_break(kOuterGate) != 0) return 1;
        if (!takes_part(y1)) continue;
        std::int32_t inner = outer;
        ObjectRef y2;
        while (next_object_of_type(ModelType::CYLINDER, &inner, &y2) == 1) {
            if (check_loop_break(kInnerGate) != 0) return 1;
            if (takes_part(y2)) constrain_cylinder_pair(y1, y2);
        }
    }
    return 0;
}

void constrain_cylinder_pair(ObjectRef y1, ObjectRef y2) {
    const ObjectRef c1 = cylinder_centre_point(y1);
    const ObjectRef c2 = cylinder_centre_point(y2);
    const CylinderRecord r1 = stored_cylinder(y1);
    const CylinderRecord r2 = stored_cylinder(y2);
    double d = 0.0;
    if (c1.model != c2.model || c1.serial != c2.serial)
        d = point_line_distance(r1.axis.point, r2.axis.point, r2.axis.direction);
    const double tol = geometry_tolerances().lo_length;
    const bool on_first = std::fabs(d - r1.radius1) <= tol;
    const bool on_second = std::fabs(d - r2.radius1) <= tol;
    if (!(d > 0.0) || !(on_first || on_second)) return;
    if (measured_between(y1, y2)) return;
    if (on_first)
        centre_on_cylinder(kCentreOnFirstSite, c2, y1);
    else
        centre_on_cylinder(kCentreOnSecondSite, c1, y2);
}

void attach_to_radial_plane(ObjectRef point, ObjectRef cylinder) {
    if (member_count(point) != 2) return;
    const Vec3 p = stored_point(point);
    const CylinderRecord c = stored_cylinder(cylinder);
    const Vec3 radial = vec_normalize(perpendicular_from_line(c.axis.point, c.axis.direction, p));
    Vec3 normal = vec_cross(radial, vec_normalize(c.axis.direction));
    Vec3 parallel{};
    if (find_plane_parallel(normal, &parallel) == 1) normal = parallel;
    const PlaneValue value{p, normal};
    ObjectRef plane = find_plane_through_line_marking(value);
    if (object_type(plane) != ModelType::PLANE) plane = create_plane(current_model(), value);
    ++dimension_constraint_count();
    attach_point_to_surface(kRadialPlaneSite, 1, point, plane);
}

}  // namespace kv
