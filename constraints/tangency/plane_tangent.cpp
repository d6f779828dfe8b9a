/*
 * Ties a plane's position to a cylinder's radius through value items, and tests whether a plane
 * already touches a cylinder or an arc. constrain_plane_tangent chooses by the plane's own value
 * item. With none, the plane becomes an offset of a parallel plane through the cylinder's centre,
 * and that offset is linked to the radius. With a dimension item, the new cylinder is tied to the
 * one already following that value, by an angle at the plane of the two centres. The tests read
 * saved values, while the builders work on stored ones.
 */
#include "constraints/tangency/plane_tangent.h"

#include <cmath>

#include "constraints/constraint_count.h"
#include "drawing/attach/point_attachment.h"
#include "foundation/geometry/arcs.h"
#include "foundation/geometry/axes.h"
#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "foundation/runtime/break_gates.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/arc_objects.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/equal_value_links.h"
#include "model/objects/plane_chains.h"
#include "model/objects/plane_objects.h"
#include "model/objects/value_items.h"
#include "model/services/drawing_services.h"
#include "model/value_records.h"
#include "model/value_tables.h"

namespace kv {

namespace {

constexpr SiteId kMemberPlaneGate = 3630;
constexpr double kRelativeTolerance = 0.0001;
constexpr int kRelativeCode = 999;
constexpr std::int32_t kEllipticCylinder = -2145;
constexpr std::int32_t kTangentLinkCode = 21;
constexpr std::int32_t kSecondTangencyTag = 4;

double up_length() { return geometry_tolerances().up_length; }

// The result keeps its sign: second_tangency needs it to tell the sides of the plane apart, while
// the other callers take the absolute value.
double plane_distance(Vec3 p, const PlaneValue& plane) {
    return signed_plane_distance(p, plane.point, plane.direction);
}

// A's normal, or that of the first plane parallel to it within the angle
// tolerance, so that parallel planes share one exact normal.
Vec3 snapped_normal(Vec3 normal) {
    Vec3 snapped = normal;
    if (find_plane_parallel(normal, &snapped) == 1) return snapped;
    return normal;
}

// A plane already tangent to one cylinder (its offset follows that radius)
// made tangent to a second one through the plane of the two centres.
int second_tangency(ObjectRef plane, ObjectRef value, ObjectRef cylinder) {
    // Equal values hang from one root item, so the first tangent cylinder is looked up among the
    // dependents of the root, not of the plane's own item.
    const ObjectRef root = root_equal_value(value);
    const ObjectRef base = follow_plane_chain(CHAIN_PARENT, plane);
    // The parent plane must have no value item of its own, since the new angle may be defined on
    // it.
    if (plane_dimension_value(base).serial != 0 || get_dimension_value_tag(value) == kSecondTangencyTag) return 0;
    ObjectRef other;
    std::int32_t cursor = 0;
    if (next_dependent(root, ModelType::CYLINDER, &other, &cursor) != 1) return 0;
    const ObjectRef first_centre = cylinder_centre_point(cylinder);
    const ObjectRef other_centre = cylinder_centre_point(other);
    const Vec3 p1 = stored_point(first_centre);
    const Vec3 p2 = stored_point(other_centre);
    const ObjectRef axis_plane = get_member(3, other);
    const PlaneValue a = stored_plane(plane);
    const double d1 = plane_distance(p1, a);
    const double d2 = plane_distance(p2, a);
    // Both centres must lie strictly on one side of the plane, at different distances. Distances 5
    // and 3 go on; 5 and -3, 0 and 3, or 4 and 4 give 0. The test also turns away coincident
    // centres, for which the cross product below would be zero.
    if (!(d1 * d2 > 0.0) || d1 == d2) return 0;
    // The normal is square to both the axis and the line of centres. With the axis along +Z and p2
    // at +X from p1 it points along +Y, so the plane holds both centres.
    PlaneValue centres = make_axis(p2, vec_cross(stored_cylinder(other).axis.direction, vec_sub(p2, p1)));
    const ObjectRef centre_line = plane_object_for(&centres);
    const ObjectRef angle = angle_plane_to_centre_line(centre_line, base, axis_plane, other_centre);
    define_measured_value(angle, other, cylinder);
    attach_point_to_surface(101, 1, first_centre, centre_line);
    attach_point_to_surface(102, 1, other_centre, centre_line);
    return 2;
}

// A free plane offset from the plane through the cylinder's centre by an
// item that follows the radius facing it.
int first_tangency(ObjectRef plane, ObjectRef cylinder) {
    const ObjectRef centre = cylinder_centre_point(cylinder);
    // Mode 1 takes a plane that already passes through the centre before making one, so repeated
    // tangencies on one cylinder can share it.
    const ObjectRef through_centre = plane_through_point_parallel(1, 1, plane, centre);
    const ObjectRef offset = dimension_plane_from_plane(plane, through_centre);
    const ObjectRef radius = facing_radius_value(1, cylinder, through_centre);
    link_equal_value(kTangentLinkCode, offset, offset, radius);
    return 1;
}

}  // namespace

// The distance is taken from a single point of the axis, so the answer means tangency only for a
// plane that runs parallel to the axis.
int plane_tangent_to_cylinder(std::int32_t code, ObjectRef cylinder, ObjectRef plane) {
    if (object_type(cylinder) != ModelType::CYLINDER || object_type(plane) != ModelType::PLANE) return 0;
    const PlaneValue p = saved_plane(plane);
    const CylinderRecord c = saved_cylinder(cylinder);
    const double d = std::fabs(plane_distance(c.axis.point, p));
    const double e = std::fabs(d - c.radius1);
    if (e <= up_length()) return 1;
    // The relative limit grows with the radius: at radius 500, code 999 accepts a miss of up to
    // 0.05, while any other code has only the length tolerance.
    return code == kRelativeCode && kRelativeTolerance * c.radius1 >= e ? 1 : 0;
}

int plane_touches_arc(std::int32_t mode, ObjectRef arc, ObjectRef plane) {
    if (object_type(plane) != ModelType::PLANE || object_type(arc) != ModelType::ARC) return 0;
    const PlaneValue p = saved_plane(plane);
    const ArcRecord a = saved_arc(arc);
    const double d = std::fabs(plane_distance(a.centre, p));
    const double r = a.radius1;
    // The circle is tested as a whole, without regard to where the arc starts and ends. With
    // radius 50, a distance between 49.5 and 50.5 passes.
    if (mode == 3) {
        if (std::fabs(d - r) <= up_length()) return 1;
        const double ratio = d / r;
        return ratio > 0.99 && ratio < 1.01 ? 1 : 0;
    }
    // A plane farther from the centre than the radius cannot reach the circle, so only nearer
    // planes go on to the search for a point on the arc.
    if (d > r + up_length()) return 0;
    return point_on_arc_in_plane(a, p, geometry_tolerances().angle_sine) == 1 ? 1 : 0;
}

int constrain_plane_tangent(std::int32_t, ObjectRef plane, ObjectRef object) {
    ObjectRef cylinder = object;
    if (object_type(object) == ModelType::ARC) cylinder = arc_cylinder(object);
    const ObjectRef value = plane_dimension_value(plane);
    int result = 0;
    // A value item of any type other than DIMENSION leaves the plane as it is, with result 0. A
    // refused second tangency does not fall back to a first one.
    if (object_type(value) == ModelType::DIMENSION) {
        result = second_tangency(plane, value, cylinder);
    } else if (value.serial == 0) {
        result = first_tangency(plane, cylinder);
    }
    if (result != 0) ++dimension_constraint_count();
    return result;
}

ObjectRef plane_through_point_parallel(std::int32_t, std::int32_t mode, ObjectRef plane, ObjectRef point) {
    if (mode == 1) {
        // A plane found here is already a member of the point, so it is returned without attaching
        // the point again.
        ObjectRef found;
        if (find_parallel_member_plane(point, plane, &found) == 1) return found;
    }
    PlaneValue value = make_axis(stored_point(point), snapped_normal(stored_plane(plane).direction));
    if (mode == 1) {
        const ObjectRef existing = find_plane_through_line_marking(value);
        if (existing.serial != 0) {
            attach_point_to_surface(401, 1, point, existing);
            return existing;
        }
    }
    const ObjectRef made = create_plane(current_model(), value);
    attach_point_to_surface(402, 1, point, made);
    return made;
}

// Members are numbered from 1 and the first match wins. A loop break gives 0 just as a failed
// search does, and found is written only with result 1.
int find_parallel_member_plane(ObjectRef point, ObjectRef plane, ObjectRef* found) {
    const Vec3 normal = stored_plane(plane).direction;
    if (check_loop_break(kMemberPlaneGate) != 0) return 0;
    for (std::int32_t i = 1; i <= member_count(point); ++i) {
        const ObjectRef member = get_member(i, point);
        if (object_type(member) == ModelType::PLANE &&
            vectors_parallel_exact(stored_plane(member).direction, normal) == 1) {
            *found = member;
            return 1;
        }
        if (check_loop_break(kMemberPlaneGate) != 0) return 0;
    }
    return 0;
}

ObjectRef angle_plane_to_centre_line(ObjectRef centre_line, ObjectRef turned, ObjectRef axis_plane, ObjectRef centre) {
    const Vec3 reference = stored_plane(axis_plane).direction;
    const Vec3 turned_normal = stored_plane(turned).direction;
    // The angle runs from the turned plane to the plane of centres, but the item defines the
    // turned plane from the plane of centres, so it holds the opposite sign: 30 measured gives an
    // item of -30.
    const double a = signed_vector_angle(turned_normal, stored_plane(centre_line).direction, reference);
    if (is_right_angle(-a) == 0) {
        const ObjectRef item = create_value_item(current_model(), make_value_record(-a, ValueKind::ANGULAR));
        define_angle_plane(turned, centre_line, item, centre, axis_plane);
        return item;
    }
    const Vec3 c = stored_point(centre);
    const Axis square = rotate_axis_about_axis(make_axis(c, turned_normal), 90.0, make_axis(c, reference));
    PlaneValue value = make_axis(c, square.direction);
    ObjectRef plane = find_plane_through_line_marking(value);
    double degrees = 90.0;
    if (plane.serial != 0) {
        // An existing plane may face the other way. Its normal is then 180 degrees from the wanted
        // one, and the item must turn by -90 instead of 90 to reach it.
        if (std::fabs(signed_vector_angle(square.direction, stored_plane(plane).direction, reference)) > 90.0)
            degrees = -90.0;
    } else {
        plane = create_plane(current_model(), value);
    }
    const ObjectRef item = create_value_item(current_model(), make_value_record(degrees, ValueKind::ANGULAR));
    define_angle_plane(plane, turned, item, centre, axis_plane);
    remove_member_ref(0, centre, turned);
    return ObjectRef{};
}

ObjectRef facing_radius_value(std::int32_t, ObjectRef cylinder, ObjectRef plane) {
    ObjectRef radius = cylinder_radius_value(cylinder);
    if (object_construction(cylinder) == kEllipticCylinder && object_type(plane) == ModelType::PLANE) {
        const CylinderRecord c = stored_cylinder(cylinder);
        const double d = std::fabs(plane_distance(c.axis.point, stored_plane(plane)));
        // With radii 10 and 6 and a plane at distance 7, the misses are 3 and 1, so the second
        // radius item is taken. A tie keeps the first.
        if (std::fabs(c.radius2 - d) < std::fabs(c.radius1 - d)) radius = get_member(3, cylinder);
    }
    return radius;
}

void append_plane_unless_ucs(ObjectRef surface, ObjectRef** list, std::int32_t* count) {
    if (surface.serial == drawing_services().ucs_xy_plane().serial) return;
    append_ref_unique(surface, list, count);
}

}  // namespace kv
