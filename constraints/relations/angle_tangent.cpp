/*
 * Looks for angular dimensions whose second leg touches a circle, and rebuilds the leg on that
 * tangency. For each dimension the circles are tried in table order, and the first one touched
 * within the leg's drawn span is used. The rebuild redefines the vertex, makes the tangent point
 * the dimension's point 3, and tags the value. Break gates in both loops can end the work early,
 * keeping what was already rebuilt.
 */
#include "constraints/relations/angle_tangent.h"

#include "constraints/tangency/plane_tangent.h"
#include "dimensions/points/definition_points.h"
#include "drawing/ends/curve_end_points.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/runtime/break_gates.h"
#include "model/entity_table.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/arc_objects.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/plane_objects.h"
#include "model/objects/point_objects.h"
#include "model/value_tables.h"

namespace kv {

namespace {

constexpr SiteId kDimensionGate = 3698;
constexpr SiteId kCircleGate = 3699;
constexpr std::int32_t kRelativeTangency = 999;
constexpr std::int32_t kAngleTangentTag = 16;
constexpr std::int32_t kNotToDimensionSite = 301;

constexpr DimensionPointCode kVertex = 7;
constexpr DimensionPointCode kSecondLegNear = 0;
constexpr DimensionPointCode kSecondLegFar = 5;

// Types 130 and 133 are 2 and 5 with 128 added, so both forms of each type count as angular.
bool is_angular(const EntityRecord& r) {
    if (r.kind != EntityKind::DIMENSION) return false;
    const std::int32_t type = r.dimension().dimension_type;
    return type == 2 || type == 130 || type == 5 || type == 133;
}

// The angle's second leg turned about the circle: its vertex runs along the
// first leg where the leg at the angle touches the circle, and the tangent
// point becomes the dimension's point 3.
void rebuild_second_leg(std::int32_t index, ObjectRef cylinder, Vec3 touch) {
    const EntityRecord& r = *entity_record(index);
    const ObjectRef value = r.object;
    const ObjectRef first = r.surface_1;
    const ObjectRef second = r.surface_2;
    const ObjectRef drawing_plane = r.dimension_plane;
    const ObjectRef vertex = get_member(3, second);
    if (object_type(vertex) != ModelType::POINT) return;
    define_point_on_cylinder(vertex, first, value, cylinder, drawing_plane);
    const ObjectRef tangent_point = find_or_make_point(touch);
    // The tangent point is held by three surfaces at once: the drawing plane, the cylinder and the
    // second leg.
    define_point_3_surfaces(tangent_point, drawing_plane, cylinder, second);
    entity_record(index)->dimension().point_3 = tangent_point;
    // A first leg that already has a definition keeps it; only an undefined one is carried by the
    // circle's centre.
    if (is_object_defined(first) == 0) define_carried_plane(first, cylinder_centre_point(cylinder));
}

// The first circle in table order that the second leg touches between the
// vertex and its far point: 1 when the dimension was rebuilt on it.
int rebuild_on_first_tangent_circle(std::int32_t index) {
    const EntityRecord& r = *entity_record(index);
    const ObjectRef value = r.object;
    const ObjectRef second = r.surface_2;
    // The points and the leg plane are read before the search, so the span test uses the positions
    // from before the rebuild.
    const Vec3 vertex = get_dimension_point(index, kVertex);
    const Vec3 near = get_dimension_point(index, kSecondLegNear);
    const Vec3 far = get_dimension_point(index, kSecondLegFar);
    const PlaneValue leg = stored_plane(second);
    for (std::int32_t j = 1; j <= entity_count(); ++j) {
        // A stop here gives up this dimension only; the outer loop then consults its own gate.
        if (check_loop_break(kCircleGate) != 0) return 0;
        const EntityRecord* c = entity_record(j);
        if (c == nullptr || entity_kind(j) != EntityKind::CIRCLE) continue;
        const ObjectRef cylinder = arc_cylinder(c->object);
        if (plane_tangent_to_cylinder(kRelativeTangency, cylinder, second) != 1) continue;
        // On a tangent plane the touch point is the foot of the perpendicular from the axis. With
        // the axis at (0, 5), radius 5 and the leg along y = 0, the foot is (0, 0), 5 from the
        // axis.
        const Vec3 touch = project_point_to_plane(stored_cylinder(cylinder).axis.point, leg.point, leg.direction);
        // The tangency test takes the leg as an unbounded plane, so a circle touching it outside
        // the span from vertex to far point is skipped here.
        if (point_within_span(touch, vertex, far) == 0) continue;
        rebuild_second_leg(index, cylinder, touch);
        set_dimension_value_tag(value, kAngleTangentTag);
        // When the leg's near point already lies at the touch within the length tolerance, the
        // flag is left as it was.
        if (point_distance(touch, near) > geometry_tolerances().lo_length)
            set_entity_not_to_dim(kNotToDimensionSite, index, 1);
        return 1;
    }
    return 0;
}

}  // namespace

std::int32_t constrain_dim_angle_tangent_to_circle() {
    std::int32_t rebuilt = 0;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        if (check_loop_break(kDimensionGate) != 0) break;
        const EntityRecord* r = entity_record(i);
        if (r == nullptr || !is_angular(*r)) continue;
        // Each dimension adds at most 1, so the result counts dimensions and not circles.
        rebuilt += rebuild_on_first_tangent_circle(i);
    }
    return rebuilt;
}

}  // namespace kv
