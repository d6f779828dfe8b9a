// Arc ends on cylinders: distance dimensions of arc end planes moved onto
// the arc's cylinder.
#include "drawing/complete/arc_ends_on_cylinders.h"

#include <vector>

#include "drawing/complete/cylinder_arc_index.h"
#include "foundation/runtime/break_gates.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/objects/arc_objects.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/equal_value_links.h"
#include "model/objects/plane_chains.h"
#include "model/objects/point_objects.h"
#include "model/objects/value_items.h"
#include "model/value_tables.h"

namespace kv {

namespace {

constexpr SiteId kArcGate = 5305;
constexpr SiteId kCylinderGate = 5311;

// 1 when the plane's dimension, re-based on the centre point's plane, now
// lies one step down a chain from a plane through the centre.
bool rebased_on(ObjectRef value, ObjectRef centre_plane, ObjectRef plane, ObjectRef cylinder) {
    ObjectRef detached;
    return reattach_plane_dimension(value, centre_plane, plane, &detached) == 1 &&
           cylinder_point_on_plane(cylinder, plane) == 1;
}

}  // namespace

std::int32_t constrain_arcs_on_cylinders() {
    if (check_loop_break(kCylinderGate) != 0) return 1;
    // The arcs of every cylinder in one pass: the steps below change
    // dimensions and points, never which arcs stand on a cylinder.
    CylinderArcIndex arcs;
    arcs.build();
    std::int32_t cursor = 0;
    ObjectRef cylinder;
    while (next_object_of_type(ModelType::CYLINDER, &cursor, &cylinder) != 0) {
        constrain_arcs_of(cylinder, arcs.of(cylinder));
        if (check_loop_break(kCylinderGate) != 0) return 1;
    }
    return 0;
}

std::int32_t constrain_cylinder_arcs(ObjectRef cylinder) {
    std::vector<ObjectRef> arcs;
    std::int32_t cursor = 0;
    ObjectRef arc;
    while (next_dependent(cylinder, ModelType::ARC, &arc, &cursor) != 0) arcs.push_back(arc);
    return constrain_arcs_of(cylinder, arcs);
}

std::int32_t constrain_arcs_of(ObjectRef cylinder, std::span<const ObjectRef> arcs) {
    if (check_loop_break(kArcGate) != 0) return 1;
    for (const ObjectRef& arc : arcs) {
        ObjectRef start, end;
        if (arc_end_points(arc, &start, &end) == 0 || start.serial < 1 || end.serial < 1) return 0;
        const ObjectRef radius = arc_radius_value(arc);
        // A radius that a constraint or feature step has claimed stays as it is.
        if (object_type(radius) == ModelType::DIMENSION && get_dimension_value_tag(radius) == 0) {
            constrain_arc_end_to_cylinder(start, cylinder);
            constrain_arc_end_to_cylinder(end, cylinder);
        }
        if (check_loop_break(kArcGate) != 0) return 1;
    }
    return 0;
}

void constrain_arc_end_to_cylinder(ObjectRef point, ObjectRef cylinder) {
    if (object_type(point) != ModelType::POINT || object_type(cylinder) != ModelType::CYLINDER) return;
    const ObjectRef centre = cylinder_centre_point(cylinder);
    ObjectRef p[3], k[3];
    point_surfaces(point, &p[0], &p[1], &p[2]);
    point_surfaces(centre, &k[0], &k[1], &k[2]);
    // The drawing plane that the end shares with the centre has nothing to move.
    const bool shared_third = p[2].serial == k[2].serial;
    move_end_plane_dimension_to_cylinder(point, p[0], cylinder);
    move_end_plane_dimension_to_cylinder(point, p[1], cylinder);
    if (!shared_third) move_end_plane_dimension_to_cylinder(point, p[2], cylinder);
}

ObjectRef move_end_plane_dimension_to_cylinder(ObjectRef point, ObjectRef surface, ObjectRef cylinder) {
    if (object_type(point) != ModelType::POINT) return ObjectRef{};
    const ObjectRef value = plane_dimension_value(surface);
    const ObjectRef centre = cylinder_centre_point(cylinder);
    // A plane without a distance dimension has nothing to move.
    if (object_type(centre) != ModelType::POINT || object_type(surface) != ModelType::PLANE || value.serial == 0)
        return ObjectRef{};
    const ObjectRef first = get_member(1, centre);
    const ObjectRef second = get_member(2, centre);
    if (!rebased_on(value, first, surface, cylinder) && !rebased_on(value, second, surface, cylinder)) {
        return ObjectRef{};
    }
    define_surface_distance_value(plane_dimension_value(surface), cylinder, point);
    return surface;
}

}  // namespace kv
