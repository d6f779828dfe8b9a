// Incidence of a point and a surface kept as the point's member list: no
// constraint record exists, the point is rebuilt from its first three
// members by the evaluation.
#include "drawing/attach/point_attachment.h"

#include <cmath>

#include "foundation/geometry/curve_record.h"
#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/runtime/break_gates.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/point_objects.h"
#include "model/services/drawing_services.h"
#include "model/value_tables.h"

namespace kv {

namespace {

constexpr SiteId kMemberPlaneGate = 5616;

double up_length() { return geometry_tolerances().up_length; }

// Sites whose point already stands on its three evaluating surfaces and
// may take no further plane.
bool refuses_fourth_plane(std::int32_t site) { return site == 105 || site == 106 || site == 407; }

// The signed distance is measured from the plane's point along its direction and must fall in the
// plane's own offset range, both ends widened by the tolerance. With a range of 0 to 5, a point at
// distance 5 passes and one at -1 fails while the tolerance is below 1.
bool on_plane_range(Vec3 p, ObjectRef plane) {
    PlaneValue value{};
    if (get_plane(&plane, &value) == 0) return false;
    double lo = 0.0, hi = 0.0;
    get_plane_range(plane, &lo, &hi);
    const double d = signed_plane_distance(p, value.point, value.direction);
    return d >= lo - up_length() && d <= hi + up_length();
}

bool on_cylinder(Vec3 p, ObjectRef cylinder) {
    CylinderRecord record{};
    if (get_cylinder(&cylinder, &record) == 0) return false;
    return std::fabs(cylinder_surface_distance(p, record)) <= up_length();
}

// Two positions are tested: the saved one against the surface's geometry here, then the current
// one, which check_point_surface_pair reads for itself. A surface that is neither plane nor
// cylinder is refused.
bool surface_holds_saved_point(std::int32_t site, ObjectRef point, ObjectRef surface) {
    Vec3 p{};
    ObjectRef key = point;
    get_saved_point(&key, &p);
    switch (object_type(surface)) {
        case ModelType::PLANE: return on_plane_range(p, surface) && check_point_surface_pair(site, point, surface) == 1;
        case ModelType::CYLINDER: return on_cylinder(p, surface) && check_point_surface_pair(site, point, surface) == 1;
        default: return false;
    }
}

// The offset range is ignored here: a point 5 away from a plane with range 0 to 5 passes
// on_plane_range but fails this test.
bool near_plane(Vec3 p, ObjectRef plane) {
    PlaneValue value{};
    if (get_plane(&plane, &value) == 0) return false;
    return std::fabs(signed_plane_distance(p, value.point, value.direction)) <= up_length();
}

// Only directions are compared, so the plane returned may lie at another offset than the given
// one. A user break also gives null, which callers cannot tell from no match.
ObjectRef member_plane_parallel(ObjectRef point, const PlaneValue& plane) {
    if (object_type(point) != ModelType::POINT) return ObjectRef{};
    if (check_loop_break(kMemberPlaneGate) != 0) return ObjectRef{};
    const std::int32_t n = member_count(point);
    for (std::int32_t i = 1; i <= n; ++i) {
        ObjectRef m = get_member(i, point);
        if (object_type(m) == ModelType::PLANE) {
            PlaneValue value{};
            if (get_plane(&m, &value) == 1 && vectors_parallel_exact(value.direction, plane.direction) == 1) return m;
        }
        if (check_loop_break(kMemberPlaneGate) != 0) return ObjectRef{};
    }
    return ObjectRef{};
}

}  // namespace

int attach_point_to_surface(std::int32_t site, std::int32_t check, ObjectRef point, ObjectRef surface) {
    // A surface that already has the point among its members is refused, since each would then be
    // defined by the other.
    if (find_member(surface, point) > 0) return 0;
    const std::int32_t code = object_construction(point);
    // Points with these two constructions keep their own definition and take no surface.
    if (code == POINT_ON_CURVES || code == POINT_CHAIN_CUT) return 0;
    if (point.serial < 1 || surface.serial < 1) return 0;
    if (find_member(point, surface) > 0) return 0;
    if (check != 0 && !surface_holds_saved_point(site, point, surface)) return 0;
    // Only planes are limited here; a cylinder can still join a point that has three members.
    if (member_count(point) > 2 && object_type(surface) == ModelType::PLANE && refuses_fourth_plane(site)) return 0;
    // The first surface turns the point into a surface point. Starting with no members, attaching
    // P gives XY, P and attaching Q gives XY, P, Q; site 105 then refuses plane R. XY is left out
    // when it is null or is the surface itself, which would otherwise be listed twice.
    if (code != POINT_SURFACES) {
        set_object_construction(point, POINT_SURFACES);
        const ObjectRef xy = drawing_services().ucs_xy_plane();
        if (xy.serial > 0 && xy.serial != surface.serial) set_member_after_last(point, xy);
    }
    set_member_after_last(point, surface);
    return 1;
}

int check_point_surface_pair(std::int32_t /*site*/, ObjectRef point, ObjectRef surface) {
    Vec3 p{};
    ObjectRef key = point;
    get_point(&key, &p);
    // Member 1 is normally the UCS XY plane, so member 2 is the first surface attached. With fewer
    // than two members there is nothing to compare and a plane or cylinder passes.
    const ObjectRef first = member_count(point) >= 2 ? get_member(2, point) : ObjectRef{};
    const ModelType type = object_type(surface);
    if (type != ModelType::PLANE && type != ModelType::CYLINDER) return 0;
    // A pair that involves a cylinder passes without being measured.
    if (object_type(first) != ModelType::PLANE || type == ModelType::CYLINDER) return 1;
    return near_plane(p, first) && near_plane(p, surface) ? 1 : 0;
}

int remove_member_ref(std::int32_t /*site*/, ObjectRef object, ObjectRef member) {
    const std::int32_t k = find_member(object, member);
    if (k < 1) return 0;
    // Writing a null reference at the position removes the member; the point's construction is not
    // changed here.
    set_member_of(k, object, ObjectRef{});
    return 1;
}

int point_on_saved_curve(ObjectRef curve, Vec3 p) {
    switch (object_type(curve)) {
        case ModelType::LINE: {
            LineValue line{};
            if (get_saved_line(&curve, &line) == 0) return 0;
            return point_on_segment(p, line.point, line.direction);
        }
        case ModelType::ARC: {
            ArcRecord arc{};
            if (get_saved_arc(&curve, &arc) == 0) return 0;
            return point_on_arc(p, arc);
        }
        case ModelType::SPLINE: {
            CurveRecord copy{};
            if (get_saved_spline(&curve, &copy) == 0) return 0;
            const int on = point_on_polyline(p, copy);
            // The spline copy is owned here, so the answer is taken before it is freed.
            curve_free(&copy);
            return on;
        }
        default: return 0;
    }
}

// Point and curve are both read as saved, so later moves of either do not affect the answer.
int point_was_on_curve(ObjectRef curve, ObjectRef point) {
    if (object_type(point) != ModelType::POINT) return 0;
    Vec3 p{};
    ObjectRef key = point;
    get_saved_point(&key, &p);
    return point_on_saved_curve(curve, p);
}

ObjectRef find_member_plane_equal(ObjectRef object, PlaneValue plane) {
    switch (object_type(object)) {
        case ModelType::POINT: return member_plane_parallel(object, plane);
        case ModelType::LINE: {
            ObjectRef a, b;
            line_defining_members(object, &a, &b);
            const ObjectRef found = member_plane_parallel(a, plane);
            // The second point is searched only when the first has no parallel plane, so the first
            // point's plane wins when both have one.
            return object_type(found) == ModelType::PLANE ? found : member_plane_parallel(b, plane);
        }
        default: return ObjectRef{};
    }
}

}  // namespace kv
