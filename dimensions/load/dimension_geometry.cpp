// Constraining dimension geometry: centre marks on their planes, the leg
// points of angular dimensions on their legs and circles, the dispatch of
// every dimension by its type, and the search for a block line end near a
// point.
#include "dimensions/load/dimension_geometry.h"

#include <array>

#include "dimensions/helpers/dimension_helpers.h"
#include "dimensions/load/dimension_points_on_model.h"
#include "dimensions/points/definition_points.h"
#include "drawing/origin/part_origin.h"
#include "foundation/geometry/axes.h"
#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/runtime/break_gates.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/point_objects.h"
#include "model/value_tables.h"

namespace kv {
namespace {

constexpr SiteId kCentreMarkGate = 3105;
constexpr SiteId kDimensionGate = 3106;
constexpr SiteId kRadialRecordGate = 3107;
constexpr SiteId kCentreMarkRecordGate = 3108;
constexpr SiteId kRadialLineGate = 3168;
constexpr SiteId kCentreMarkLineGate = 3169;
constexpr std::int32_t kAngularIndexSite = 107;

constexpr std::int32_t kCentreSites[2] = {301, 302};

bool linear_type(std::int32_t t) { return t == 0 || t == 1 || t == 128 || t == 129; }
bool angular_type(std::int32_t t) { return t == 2 || t == 5 || t == 130 || t == 133; }
bool ordinate_type(std::int32_t t) { return t == 6 || t == 70 || t == 134 || t == 198; }

bool is_type(ObjectRef ref, ModelType type) { return object_type(ref) == type; }

int attach(std::int32_t site, std::int32_t check, ObjectRef point, ObjectRef surface) {
    if (surface.serial == 0) return 0;
    return part_origin_services().attach_point_to_surface(site, check, point, surface);
}

void constrain_centre_mark(EntityRecord& r) {
    ObjectRef centre = r.object;
    Vec3 c{};
    get_point(&centre, &c);
    const Vec3 d1 = vec_sub(r.vertices.vertex_points_2[0], r.vertices.vertex_points[0]);
    const Vec3 d2 = vec_sub(r.vertices.vertex_points_2[1], r.vertices.vertex_points[1]);
    if (r.dimension_plane.serial == 0) {
        const Vec3 m = vec_normalize(vec_cross(d1, d2));
        const ObjectRef found = vec_length(m) == 0.0 ? ObjectRef{} : find_plane_through_line_marking(PlaneValue{c, m});
        if (is_type(found, ModelType::PLANE)) r.dimension_plane = found;
    }
    if (r.surface_1.serial == 0) r.surface_1 = find_or_create_plane(c, d1);
    if (r.surface_2.serial == 0) r.surface_2 = find_or_create_plane(c, d2);
    attach(kCentreSites[0], 1, centre, r.surface_1);
    attach(kCentreSites[1], 1, centre, r.surface_2);
}

// One leg point of an angular dimension: its point code, its field, the
// sites of its cylinder and of its leg plane, and which leg it lies on.
struct LegPoint {
    std::int32_t code;
    ObjectRef DimensionFields::*field;
    std::int32_t cylinder_site;
    std::int32_t plane_site;
    int leg;
};
constexpr std::array<LegPoint, 4> kLegPoints = {{
    {3, &DimensionFields::point_1, 602, 603, 1},
    {4, &DimensionFields::point_2, 604, 605, 1},
    {0, &DimensionFields::point_3, 606, 607, 2},
    {5, &DimensionFields::point_4, 608, 609, 2},
}};

// The circle about the vertex through the point: an existing cylinder equal
// within the tolerance, else a new one.
ObjectRef circle_through(Vec3 vertex, Vec3 normal, double radius) {
    const CylinderRecord c = make_cylinder_record(radius, vertex, vec_add(vertex, normal));
    const ObjectRef found = find_cylinder_near_marking(c);
    if (is_type(found, ModelType::CYLINDER)) return found;
    return create_cylinder(current_model(), c);
}

// The first line end within tol of p among the records the filter takes,
// with the loop gates of the records and of their lines; none when none.
template <typename Takes>
std::optional<EntityLink> line_end_near(Vec3 p, double tol, SiteId record_gate, SiteId line_gate, Takes takes) {
    if (check_loop_break(record_gate) != 0) return std::nullopt;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord& r = *entity_record(i);
        if (takes(r) && r.vertices.vertex_count > 0) {
            if (check_loop_break(line_gate) != 0) return std::nullopt;
            for (std::int32_t k = 0; k < r.vertices.vertex_count; ++k) {
                if (point_distance(p, r.vertices.vertex_points[k]) <= tol) return EntityLink{i, k, 1};
                if (point_distance(p, r.vertices.vertex_points_2[k]) <= tol) return EntityLink{i, k, 2};
                if (check_loop_break(line_gate) != 0) return std::nullopt;
            }
        }
        if (check_loop_break(record_gate) != 0) return std::nullopt;
    }
    return std::nullopt;
}

bool carries(ObjectRef point, ObjectRef surface) {
    const std::int32_t members = member_count(point);
    for (std::int32_t n = 1; n <= members; ++n) {
        if (get_member(n, point).serial == surface.serial) return true;
    }
    return false;
}

// A leg point found at the end of an arc whose sweep the dimension measures:
// no line is drawn along the leg, so nothing places the arc's end on the leg
// plane, and turning the leg by a new angle would leave the arc as it was.
// An end that its surfaces do not place yet is tied to the leg, so that the
// arc's sweep follows the angle; a point already placed (a line's end, the
// meeting of three surfaces) is left as it is.
void tie_free_end_to_leg(ObjectRef point, ObjectRef leg, std::int32_t site) {
    if (!is_type(leg, ModelType::PLANE) || member_count(point) >= 3 || carries(point, leg)) return;
    attach(site, 0, point, leg);
}

}  // namespace

std::int32_t constrain_dimension_geometry() {
    if (constrain_centre_marks() != 0) return 1;
    if (check_loop_break(kDimensionGate) != 0) return 1;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        if (entity_kind(i) == EntityKind::DIMENSION) {
            const std::int32_t type = entity_record(i)->dimension().dimension_type;
            if (linear_type(type))
                constrain_linear_dimension_points(i);
            else if (angular_type(type))
                constrain_angular_dimension(i);
            else if (ordinate_type(type))
                constrain_ordinate_points(i);
        }
        if (check_loop_break(kDimensionGate) != 0) return 1;
    }
    return 0;
}

std::int32_t constrain_centre_marks() {
    if (check_loop_break(kCentreMarkGate) != 0) return 1;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        EntityRecord& r = *entity_record(i);
        if (entity_kind(i) == EntityKind::CENTRE_MARK && r.vertices.vertex_count >= 2 &&
            is_type(r.object, ModelType::POINT) && member_count(r.object) == 0)
            constrain_centre_mark(r);
        if (check_loop_break(kCentreMarkGate) != 0) return 1;
    }
    return 0;
}

void constrain_angular_dimension(std::int32_t index) {
    if (entity_index_ok(kAngularIndexSite, index) == 0) return;
    EntityRecord& r = *entity_record(index);
    if (entity_kind(index) != EntityKind::DIMENSION || !angular_type(r.dimension().dimension_type)) return;
    Vec3 vertex{};
    if (!dimension_vertex(index, &vertex)) return;
    std::array<Vec3, 4> at{};
    for (std::size_t k = 0; k < kLegPoints.size(); ++k) {
        at[k] = get_dimension_point(index, kLegPoints[k].code);
        ObjectRef& field = r.dimension().*kLegPoints[k].field;
        if (field.serial == 0) {
            const ObjectRef found = find_point_near_marking(at[k]);
            if (is_type(found, ModelType::POINT)) {
                field = found;
                tie_free_end_to_leg(found, kLegPoints[k].leg == 1 ? r.surface_1 : r.surface_2,
                                    kLegPoints[k].plane_site);
            }
        }
    }
    // A dimension without an extrusion lies in the XY plane.
    const Vec3 normal = vec_length(r.dimension().normal) == 0.0 ? Vec3{0, 0, 1} : vec_normalize(r.dimension().normal);
    for (std::size_t k = 0; k < kLegPoints.size(); ++k) {
        const LegPoint& leg = kLegPoints[k];
        ObjectRef& field = r.dimension().*leg.field;
        if (field.serial != 0) continue;
        const ObjectRef point = create_point(current_model(), at[k]);
        const double radius = point_distance(at[k], vertex);
        // A point at the vertex (the origins of a three-point dimension) runs
        // on no circle: it stays on its leg.
        if (radius > geometry_tolerances().lo_length)
            attach(leg.cylinder_site, 0, point, circle_through(vertex, normal, radius));
        attach(leg.plane_site, 0, point, leg.leg == 1 ? r.surface_1 : r.surface_2);
        field = point;
    }
}

std::optional<EntityLink> find_line_end_near(Vec3 p, double tol) {
    const auto centre_mark = [](const EntityRecord& r) { return r.kind == EntityKind::CENTRE_MARK; };
    if (const auto found = line_end_near(p, tol, kCentreMarkRecordGate, kCentreMarkLineGate, centre_mark)) return found;
    return find_radial_line_end_near(p, tol);
}

std::optional<EntityLink> find_radial_line_end_near(Vec3 p, double tol) {
    const auto radial = [](const EntityRecord& r) {
        return r.kind == EntityKind::DIMENSION && radial_dimension_type(r.dimension().dimension_type);
    };
    return line_end_near(p, tol, kRadialRecordGate, kRadialLineGate, radial);
}

}  // namespace kv
