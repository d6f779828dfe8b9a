#include "constraints/relations/line_end_on_cylinder.h"

#include <cmath>
#include <vector>

#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/runtime/break_gates.h"
#include "model/entity_table.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/plane_chains.h"
#include "model/objects/plane_objects.h"
#include "model/objects/point_objects.h"

namespace kv {

namespace {

constexpr SiteId kLineGate = 3698;

// A corner of three planes that also lies on a cylinder.
bool is_corner_on_cylinder(ObjectRef point) {
    if (object_construction(point) != POINT_SURFACES || member_count(point) < 4) return false;
    for (std::int32_t i = 1; i <= 3; ++i)
        if (object_type(get_member(i, point)) != ModelType::PLANE) return false;
    return object_type(get_member(4, point)) == ModelType::CYLINDER;
}

std::vector<ObjectRef> corners_on_cylinders() {
    std::vector<ObjectRef> corners;
    std::int32_t cursor = 0;
    ObjectRef point;
    while (next_object_of_type(ModelType::POINT, &cursor, &point) == 1)
        if (is_corner_on_cylinder(point)) corners.push_back(point);
    return corners;
}

// The line's free end plane made to pass through the first corner it holds:
// 1 when it was.
int tie_to_first_corner(ObjectRef line, const std::vector<ObjectRef>& corners) {
    ObjectRef end, other;
    get_end_members(line, &end, &other);
    if (object_type(end) != ModelType::PLANE || is_origin_plane(end) != 0 || is_object_defined(end) != 0) return 0;
    const PlaneValue plane = stored_plane(end);
    for (const ObjectRef corner : corners) {
        if (find_member(corner, end) != 0) continue;
        if (std::fabs(signed_plane_distance(stored_point(corner), plane.point, plane.direction)) >
            geometry_tolerances().up_length)
            continue;
        define_plane_through_point(end, corner);
        return 1;
    }
    return 0;
}

}  // namespace

std::int32_t constrain_line_end_on_cylinder() {
    const std::vector<ObjectRef> corners = corners_on_cylinders();
    if (corners.empty()) return 0;
    std::int32_t count = 0;
    if (check_loop_break(kLineGate) != 0) return 0;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord* r = entity_record(i);
        if (r != nullptr && r->kind == EntityKind::LINE) count += tie_to_first_corner(r->object, corners);
        if (check_loop_break(kLineGate) != 0) break;
    }
    return count;
}

}  // namespace kv
