// Centre-mark segments: the centre and the centre-line length from the
// mark's POINT or CYLINDER, the shift of the centre, and the turn of the
// mark's plane.
#include "drawing/centre_marks/centre_mark_segments.h"

#include "drawing/centre_marks/centre_marks.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/matrices.h"
#include "foundation/geometry/plane_geometry.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/object_registry.h"
#include "model/objects/cylinder_objects.h"
#include "model/value_tables.h"

namespace kv {
namespace {

constexpr std::int32_t kSegmentSite = 5604;

// Where the mark's centre is now, and, for a mark on a cylinder, how long
// its centre lines run from their near end. A mark still on its POINT keeps
// its centre lines as drawn.
struct MarkCentre {
    bool known = false;
    Vec3 position;
    bool cut = false;
    double reach = 0.0;
};

MarkCentre centre_of(const EntityRecord& r) {
    MarkCentre c;
    const ObjectRef object = r.object;
    switch (object_type(object)) {
        case ModelType::POINT:
            c.known = true;
            c.position = eval_point(object);
            break;
        case ModelType::CYLINDER: {
            const CylinderRecord cylinder = eval_cylinder(object);
            const ObjectRef point = cylinder_centre_point(object);
            c.known = true;
            // A cylinder not built on a centre point still has its axis.
            c.position = point.serial != 0 ? eval_point(point) : cylinder.axis.point;
            const double half_cross = point_distance(r.vertices.vertex_points[0], r.vertices.vertex_points_2[0]) / 2.0;
            // A cylinder smaller than the cross leaves no centre line.
            c.cut = true;
            c.reach = cylinder.radius1 > half_cross ? cylinder.radius1 - half_cross : 0.0;
            break;
        }
        default: break;
    }
    return c;
}

// The turn of the mark: the angle by which its turning plane left its saved
// normal, about the axis through the centre along the normal of the mark's
// own plane. False when it has not turned.
bool turn_of(const EntityRecord& r, Vec3 centre, Axis* axis, double* degrees) {
    ObjectRef turning = r.surface_1;
    ObjectRef mark_plane = r.dimension_plane;
    if (turning.serial <= 0 || mark_plane.serial <= 0) return false;
    const PlaneValue now = eval_plane(turning);
    PlaneValue saved;
    if (!get_saved_plane(&turning, &saved) || vectors_parallel_exact(now.direction, saved.direction)) return false;
    const Vec3 normal = eval_plane(mark_plane).direction;
    *degrees = -signed_vector_angle(now.direction, saved.direction, normal);
    *axis = make_axis(centre, normal);
    return true;
}

}  // namespace

std::int32_t get_center_mark_segments(std::int32_t index, std::int32_t n, Axis* out) {
    if (!entity_index_ok(kSegmentSite, index)) return 0;
    const EntityRecord& r = *entity_record(index);
    if (r.vertices.vertex_count <= 0 || r.object.serial <= 0 || out == nullptr) return 0;
    const std::int32_t count = n < r.vertices.vertex_count ? n : r.vertices.vertex_count;
    const MarkCentre centre = centre_of(r);

    Axis axis;
    double degrees = 0.0;
    const bool turning = centre.known && turn_of(r, centre.position, &axis, &degrees);
    const Vec3 m = midpoint(r.vertices.vertex_points[0], r.vertices.vertex_points_2[0]);
    const bool shifting = centre.known && !points_equal_tol(centre.position, m, geometry_tolerances().lo_length);
    const Vec3 shift = shifting ? vec_sub(centre.position, m) : Vec3{};

    for (std::int32_t k = 0; k < count; ++k) {
        Vec3 s = r.vertices.vertex_points[k];
        Vec3 e = r.vertices.vertex_points_2[k];
        // The centre lines run out to the radius less half the cross.
        if (k >= 2 && centre.cut) e = offset_point(s, vec_sub(e, s), centre.reach);
        s = vec_add(s, shift);
        e = vec_add(e, shift);
        if (turning) {
            s = rotate_point_about_axis(s, axis.point, axis.direction, degrees);
            e = rotate_point_about_axis(e, axis.point, axis.direction, degrees);
        }
        out[k] = Axis{s, vec_sub(e, s)};
    }
    return count;
}

}  // namespace kv
