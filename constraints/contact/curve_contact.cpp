/*
 * Tests tangency by working out the one point where two curves could touch, then asking whether it
 * lies on both. curves_touch sorts a pair by type and passes it to line_touches_arc or arcs_touch,
 * which drop pairs failing the extents test before measuring any distance. Arcs that fail at the
 * tangent point get a second chance when they share an end point.
 */
#include "constraints/contact/curve_contact.h"

#include <cmath>

#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "foundation/settings/settings.h"
#include "model/extents.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/arc_objects.h"
#include "model/objects/construction_helpers.h"
#include "model/value_tables.h"

namespace kv {

namespace {

constexpr int kExtentsOption = kTouchExtentsOption;

double up_length() { return geometry_tolerances().up_length; }

bool same(ObjectRef a, ObjectRef b) { return a.serial == b.serial; }

LineValue saved_line(ObjectRef line) {
    LineValue value{};
    get_saved_line(&line, &value);
    return value;
}

// The end member of the line that the arc does not share: the line's own
// plane (the shared one is the drawing's plane); null when neither or both.
ObjectRef own_line_plane(ObjectRef arc, ObjectRef line) {
    ObjectRef e1, e2, s1, s2;
    if (get_end_members(line, &e1, &e2) != 1 || arc_surfaces(arc, &s1, &s2) != 1) return ObjectRef{};
    if (same(e1, s1) || same(e1, s2)) return e2;
    if (same(e2, s1) || same(e2, s2)) return e1;
    return ObjectRef{};
}

// The end point the two arcs share, tested in the order b1 = a1, a1 = b2,
// b1 = a2, a2 = b2.
bool share_an_end(ObjectRef a, ObjectRef b) {
    ObjectRef a1, a2, b1, b2;
    if (arc_end_points(a, &a1, &a2) != 1 || arc_end_points(b, &b1, &b2) != 1) return false;
    // Missing ends have serial 0 and would match each other, so one absent end rules out a shared
    // end.
    if (a1.serial == 0 || a2.serial == 0 || b1.serial == 0 || b2.serial == 0) return false;
    return same(b1, a1) || same(a1, b2) || same(b1, a2) || same(a2, b2);
}

}  // namespace

int line_touches_arc(std::int32_t, ObjectRef arc, ObjectRef line, ObjectRef* line_plane) {
    *line_plane = ObjectRef{};
    if (plane_meets_extents(kExtentsOption, arc, line) != 1) return 0;
    const ObjectRef plane = own_line_plane(arc, line);
    *line_plane = plane;
    if (object_type(plane) != ModelType::PLANE) return 0;
    const LineValue l = saved_line(line);
    const ArcRecord a = stored_arc(arc);
    const double d = point_line_distance(a.centre, l.point, l.direction);
    if (d > a.radius1 + up_length()) return 0;
    // The foot of the centre is the only possible tangent point. A line cutting the circle, say 4
    // from the centre of a radius 10 arc, passes the distance test above and is left to
    // point_on_arc.
    const Vec3 foot = plane_foot_of_point(a.centre, l.point, l.direction);
    return point_on_arc(foot, a) == 1 && point_on_segment(foot, l.point, l.direction) == 1 ? 1 : 0;
}

int arcs_touch(std::int32_t, ObjectRef arc_a, ObjectRef arc_b) {
    const ArcRecord a = saved_arc(arc_a);
    const ArcRecord b = saved_arc(arc_b);
    if (plane_meets_extents(kExtentsOption, arc_a, arc_b) != 1) return 0;
    const double apart = vec_length(vec_sub(b.centre, a.centre));
    // Going from the larger circle's centre towards the smaller's by the larger radius serves
    // outer and inner tangency alike: radii 10 and 4 with centres 14 or 6 apart both touch 10 out.
    const Vec3 touch = a.radius1 > b.radius1
                           ? vec_add(a.centre, vec_scale(vec_normalize(vec_sub(b.centre, a.centre)), a.radius1))
                           : vec_add(b.centre, vec_scale(vec_normalize(vec_sub(a.centre, b.centre)), b.radius1));
    // Nearly concentric circles give no usable direction between centres, so their touch point is
    // ignored.
    if (apart > up_length() && point_on_arc(touch, a) == 1 && point_on_arc(touch, b) == 1) return 1;
    if (!share_an_end(arc_a, arc_b)) return 0;
    const double s = a.radius1 + b.radius1;
    const double e = std::fabs(apart - s);
    if (e <= up_length()) return 1;
    // The gap is judged as an angle over half the radius sum: radii 10 and 10 with centres 20.1
    // apart give atan(0.1 / 10), about 0.57 degrees.
    return std::atan(e / (0.5 * s)) * kDegreesPerRadian <= settings_state().active.angle_tol ? 1 : 0;
}

int curves_touch(std::int32_t, ObjectRef a, ObjectRef b) {
    const ModelType ta = object_type(a);
    const ModelType tb = object_type(b);
    ObjectRef plane;
    if (ta == ModelType::ARC && tb == ModelType::LINE) return line_touches_arc(1, a, b, &plane);
    if (ta == ModelType::LINE && tb == ModelType::ARC) return line_touches_arc(2, b, a, &plane);
    if (ta == ModelType::ARC && tb == ModelType::ARC) return arcs_touch(1, a, b);
    return 0;
}

}  // namespace kv
