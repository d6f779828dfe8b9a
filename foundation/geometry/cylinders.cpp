// Cylinder record builders and comparison. Radii compare by magnitude: a
// negative radius only records the side an arc was read from.
#include "foundation/geometry/cylinders.h"

#include <cmath>

#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/line_plane_helpers.h"
#include "foundation/geometry/plane_geometry.h"

namespace kv {

// Turns a chord from a to b into a cylinder's length and unit axis direction, and decides whether
// two such records are equal. The points a and b must differ, or the axis has no direction.
// Comparison reads the circular switch, both radii and the axis, but neither the length nor the
// reference direction.
CylinderRecord empty_cylinder_record() {
    CylinderRecord r;
    r.axis = null_plane();
    return r;
}

CylinderRecord make_cylinder_record(double radius, Vec3 a, Vec3 b) {
    CylinderRecord r;
    r.radius1 = r.radius2 = radius;
    r.axis_length = point_distance(a, b);
    r.axis = make_plane(a, vec_sub(b, a));
    return r;
}

CylinderRecord make_cone_record(Vec3 c, double radius1, double radius2, Vec3 reference, Vec3 a, Vec3 b) {
    CylinderRecord r;
    r.radius1 = radius1;
    r.radius2 = radius2;
    r.axis_length = point_distance(a, b);
    r.axis = Axis{c, vec_normalize(vec_sub(b, a))};
    r.ref_direction = reference;
    return r;
}

int32_t cylinders_equal_tol(const CylinderRecord& x, const CylinderRecord& y, double tol) {
    if (x.circular != 1 || y.circular != 1) return 0;
    if (std::fabs(std::fabs(x.radius1) - std::fabs(y.radius1)) > tol) return 0;
    if (std::fabs(std::fabs(x.radius2) - std::fabs(y.radius2)) > tol) return 0;
    // Axes are matched as unit segments, so two records on one shared axis still differ when their
    // axis points lie further apart than tol.
    return lines_coincide(x.axis, y.axis, tol);
}

int32_t cylinders_equal(const CylinderRecord& x, const CylinderRecord& y) {
    return cylinders_equal_tol(x, y, geometry_tolerances().lo_length);
}

}  // namespace kv
