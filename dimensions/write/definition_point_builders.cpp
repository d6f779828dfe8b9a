// The write-back geometry of linear and ordinate dimensions: every point is
// laid out from the model as it now stands with the distances recorded at
// the load.
#include "dimensions/write/definition_point_builders.h"

#include <array>
#include <cmath>

#include "dimensions/angular/angular_points.h"
#include "dimensions/helpers/dimension_helpers.h"
#include "dimensions/linear/bottom_planes.h"
#include "dimensions/ordinate/ordinate_dimension_geometry.h"
#include "dimensions/styles/dimension_variables.h"
#include "drawing/centre_marks/centre_marks.h"
#include "drawing/write/write_state.h"
#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/plane_geometry.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/object_registry.h"
#include "model/value_tables.h"

namespace kv {
namespace {

constexpr std::int32_t kLinearSite = 3406;
constexpr std::int32_t kLinearCheckSite = 3407;
constexpr std::int32_t kOrdinateSite = 406;
constexpr std::int32_t kOrdinateCheckSite = 407;

// Slots of the offsets recorded at the load.
constexpr int kText = 0;
constexpr int kFirstOrigin = 1;  // linear: first origin; ordinate: leader end from the feature plane
constexpr int kSecondOrigin = 2;
constexpr int kThirdSurface = 3;  // ordinate: leader end from the datum's third plane
constexpr int kLine = 4;
constexpr int kLineFromSurface = 5;

bool is_type(ObjectRef ref, ModelType type) { return object_type(ref) == type; }
bool is_set(ObjectRef ref) { return ref.serial != 0; }

double distance_from(Vec3 p, const PlaneValue& plane) { return signed_plane_distance(p, plane.point, plane.direction); }
Vec3 along(Vec3 p, Vec3 d, double t) { return vec_add(p, vec_scale(vec_normalize(d), t)); }
Vec3 onto(Vec3 p, const PlaneValue& plane) { return project_point_to_plane(p, plane.point, plane.direction); }

PlaneValue saved_plane(ObjectRef ref) {
    PlaneValue v{};
    get_saved_plane(&ref, &v);
    return v;
}

// The origin keeps its clearance from the circle of the side's cylinder as
// the circle moves or changes its radius; it stays where the cylinder's axis
// does not meet the dimension's plane.
Vec3 circle_clearance(Vec3 p, ObjectRef cylinder, const PlaneValue& surface, const PlaneValue& drawing_plane) {
    CylinderRecord c0{};
    get_saved_cylinder(&cylinder, &c0);
    const CylinderRecord c1 = eval_cylinder(cylinder);
    const Vec3 d0 = vec_normalize(c0.axis.direction);
    Vec3 v = vec_sub(p, c0.axis.point);
    v = vec_sub(v, vec_scale(d0, vec_dot(v, d0)));
    const double s = vec_length(v) - c0.radius1 + c1.radius1;
    std::int32_t found = 0;
    const Vec3 c = line_plane_intersection(drawing_plane, c1.axis, found);
    if (found != 1) return p;
    Vec3 out = along(c, v, s);
    if (distance_from(out, surface) != 0.0) {
        out = onto(out, surface);
        const Vec3 d1 = vec_normalize(c1.axis.direction);
        v = vec_sub(out, c1.axis.point);
        v = vec_sub(v, vec_scale(d1, vec_dot(v, d1)));
        out = along(c, v, s);
    }
    return out;
}

// The record a side's link names, or null.
const EntityRecord* linked_record(const EntityLink& link) {
    if (link.entity < 1 || link.entity > entity_count() || link.line < 0) return nullptr;
    return entity_record(link.entity);
}

// The end of the linked centre-mark line as the model now draws it; false
// when the mark has no such line (the point then stays).
bool centre_mark_end(const EntityLink& link, Vec3* p) {
    std::array<Axis, kCentreMarkSegments> lines{};
    const std::int32_t n = centre_mark_services().segments(link.entity, kCentreMarkSegments, lines.data());
    if (link.line >= n) return false;
    const Axis& line = lines[static_cast<std::size_t>(link.line)];
    if (link.end == 1) *p = line.point;
    if (link.end == 2) *p = vec_add(line.point, line.direction);
    return true;
}

// A radius or diameter dimension draws centre lines (or a centre mark) in
// its block; an origin at the end of one lies on a line through the circle's
// centre. With a bottom plane for the side, that line runs along the bottom
// plane's normal from the foot where the dimension's plane, the side's
// surface and the bottom plane meet; without one, from the centre towards
// where the origin lay. The origin keeps its side and its distance from the
// centre, except that a centre line's end, which lies past the circle by the
// mark's size, follows the radius (a mark's end within the circle does not).
// False when the dimension has no circle or the planes do not meet: the
// origin then stays.
struct RadialLineEnd {
    Vec3 origin{};
    Axis axis{};
};

bool radial_line_end(const EntityRecord& linked, Vec3 old_origin, ObjectRef surface, ObjectRef bottom,
                     ObjectRef drawing_plane, RadialLineEnd* out) {
    ObjectRef cylinder = linked.surface_1;
    if (!is_type(cylinder, ModelType::CYLINDER)) return false;
    CylinderRecord c0{};
    get_saved_cylinder(&cylinder, &c0);
    const CylinderRecord c1 = eval_cylinder(cylinder);
    const PlaneValue pd = eval_plane(drawing_plane);
    std::int32_t found = 0;
    Vec3 old_foot{};
    Vec3 foot{};
    Vec3 normal{};
    if (is_type(bottom, ModelType::PLANE) && is_type(surface, ModelType::PLANE)) {
        old_foot = three_plane_intersection(pd, saved_plane(surface), saved_plane(bottom), &found);
        if (found != 1) return false;
        foot = three_plane_intersection(pd, eval_plane(surface), eval_plane(bottom), &found);
        if (found != 1) return false;
        normal = vec_normalize(eval_plane(bottom).direction);
        if (distance_from(old_origin, saved_plane(bottom)) < 0.0) normal = vec_scale(normal, -1.0);
    } else {
        old_foot = line_plane_intersection(pd, c0.axis, found);
        if (found != 1) return false;
        foot = line_plane_intersection(pd, c1.axis, found);
        if (found != 1) return false;
        normal = vec_normalize(vec_sub(old_origin, old_foot));
        if (vec_length(normal) == 0.0) return false;
    }
    double length = point_distance(old_origin, old_foot);
    if (length > c0.radius1) length += c1.radius1 - c0.radius1;
    out->origin = along(foot, normal, length);
    out->axis = Axis{foot, normal};
    return true;
}

bool is_radial_record(const EntityRecord& r) {
    return r.kind == EntityKind::DIMENSION && radial_dimension_type(r.dimension().dimension_type);
}

// A distance moved toward zero by d.
double toward_zero(double v, double d) { return v > 0.0 ? v - d : v + d; }

bool read_points(std::int32_t index, std::array<Vec3, 7>* g) { return read_dimension_points(index, g) == 1; }

}  // namespace

int linear_dimension_index_ok(std::int32_t index) { return entity_index_ok(kLinearCheckSite, index); }
int ordinate_dimension_index_ok(std::int32_t index) { return entity_index_ok(kOrdinateCheckSite, index); }

int read_linear_definition_points(std::int32_t index, Vec3* p13, Vec3* p14, Vec3* p10, Vec3* p11) {
    std::array<Vec3, 7> g{*p10, *p11, Vec3{}, *p13, *p14, Vec3{}, Vec3{}};
    if (read_points(index, &g)) {
        *p13 = g[3];
        *p14 = g[4];
        *p10 = g[0];
        *p11 = g[1];
    }
    return 1;
}

int read_ordinate_definition_points(std::int32_t index, Vec3* p10, Vec3* p11, Vec3* p13, Vec3* p14) {
    std::array<Vec3, 7> g{*p10, *p11, Vec3{}, *p13, *p14, Vec3{}, Vec3{}};
    if (read_points(index, &g)) {
        *p10 = g[0];
        *p11 = g[1];
        *p13 = g[3];
        *p14 = g[4];
    }
    return 1;
}

PlaneValue linear_dimension_frame(std::int32_t index) {
    const EntityRecord* r = entity_record(index);
    if (r == nullptr || r->point_block == nullptr) return PlaneValue{};
    if (is_type(r->dimension().bottom_plane_1, ModelType::PLANE)) return eval_plane(r->dimension().bottom_plane_1);
    return PlaneValue{r->point_block[3], extension_line_direction(index)};
}

int linear_definition_points(std::int32_t index, Vec3* p13, Vec3* p14, Vec3* p10, Vec3* p11) {
    if (keep_dimension_points() == 1) return read_linear_definition_points(index, p13, p14, p10, p11);
    if (entity_index_ok(kLinearSite, index) == 0) return 0;
    const EntityRecord* r = entity_record(index);
    if (r->point_block == nullptr) return 0;
    const DimensionFields& d = r->dimension();
    Vec3 q13 = r->point_block[3];
    Vec3 q14 = r->point_block[4];
    const Vec3 old10 = r->point_block[0];
    const Vec3 old11 = r->point_block[1];
    double o = d.offsets[kLine];
    double t = d.offsets[kText];

    const PlaneValue pa = eval_plane(r->surface_1);
    const PlaneValue pb = eval_plane(r->surface_2);
    const PlaneValue pd = eval_plane(r->dimension_plane);
    const PlaneValue sa = saved_plane(r->surface_1);
    const PlaneValue sb = saved_plane(r->surface_2);
    if (is_type(d.bottom_plane_2, ModelType::PLANE)) {
        const PlaneValue bottom = saved_plane(d.bottom_plane_2);
        o = distance_from(old10, bottom);
        t = distance_from(old11, bottom);
    }
    const double ta = distance_from(old11, sa);
    const double tb = distance_from(old11, sb);

    Axis k{q14, extension_line_direction(index)};

    // The first origin.
    if (is_type(d.bottom_plane_1, ModelType::CYLINDER)) {
        q13 = circle_clearance(q13, d.bottom_plane_1, pa, pd);
        k = extension_line(1, index);
    } else if (const EntityRecord* mark = linked_record(d.linked_entity_1)) {
        RadialLineEnd end{};
        if (mark->kind == EntityKind::CENTRE_MARK && centre_mark_end(d.linked_entity_1, &q13)) {
            k.point = q13;
        } else if (is_radial_record(*mark) &&
                   radial_line_end(*mark, q13, r->surface_1, d.bottom_plane_1, r->dimension_plane, &end)) {
            q13 = end.origin;
            k = end.axis;
        }
    } else if (is_set(d.point_1) || is_set(r->surface_1)) {
        k = extension_line(1, index);
        q13 = along(k.point, k.direction, d.offsets[kFirstOrigin]);
    }

    // The second origin: a centre-mark link goes before the cylinder.
    r = entity_record(index);
    if (const EntityRecord* mark = linked_record(r->dimension().linked_entity_2)) {
        if (mark->kind == EntityKind::CENTRE_MARK) {
            Vec3 end = q14;
            if (centre_mark_end(r->dimension().linked_entity_2, &end)) {
                if (mark->vertices.vertex_count > 0) {
                    const Vec3 centre = midpoint(mark->vertices.vertex_points[0], mark->vertices.vertex_points_2[0]);
                    const double shift = point_distance(q14, centre);
                    o = toward_zero(o, shift);
                    t = toward_zero(t, shift);
                }
                q14 = end;
                k.point = q14;
            }
        } else if (RadialLineEnd end{};
                   is_radial_record(*mark) &&
                   radial_line_end(*mark, q14, r->surface_2, r->dimension().bottom_plane_2, r->dimension_plane, &end)) {
            q14 = end.origin;
            k = end.axis;
        }
    } else if (is_type(r->dimension().bottom_plane_2, ModelType::CYLINDER)) {
        q14 = circle_clearance(q14, r->dimension().bottom_plane_2, pb, pd);
        k = extension_line(2, index);
    } else if (is_set(r->dimension().point_2) || is_set(r->surface_2)) {
        k = extension_line(2, index);
        q14 = along(k.point, k.direction, r->dimension().offsets[kSecondOrigin]);
    }

    // A row of aligned dimensions keeps one dimension line.
    r = entity_record(index);
    if (is_type(r->dimension().align_plane, ModelType::PLANE)) {
        const PlaneValue ap = eval_plane(r->dimension().align_plane);
        k = Axis{onto(q14, ap), ap.direction};
        double line = r->dimension().align_offset;
        double text = r->dimension().align_offset - o + t;
        if (line * o < 0.0) line = -line;
        if (text * t < 0.0) text = -text;
        o = line;
        t = text;
    }

    Vec3 q10 = along(k.point, k.direction, o);
    const DimensionVariables* v = dimension_variables(index);
    if (v != nullptr && v->oblique != 0.0) q10 = along(q10, pb.direction, r->dimension().offsets[kLineFromSurface]);

    Vec3 q11 = along(k.point, k.direction, t);
    const double between = vec_dot(vec_sub(pb.point, pa.point), pa.direction);
    if (ta * tb < 0.0) {
        q11 = along(q11, pb.direction, -between * std::fabs(tb) / std::fabs(ta - tb));
    } else if (std::fabs(tb) <= std::fabs(ta)) {
        q11 = along(onto(q11, pb), pb.direction, tb);
    } else {
        q11 = along(onto(q11, pa), pa.direction, ta);
    }

    *p13 = q13;
    *p14 = q14;
    *p10 = q10;
    *p11 = q11;
    return 1;
}

int ordinate_definition_points(std::int32_t index, Vec3* p10, Vec3* p11, Vec3* p13, Vec3* p14) {
    if (keep_dimension_points() == 1) return read_ordinate_definition_points(index, p10, p11, p13, p14);
    if (entity_index_ok(kOrdinateSite, index) == 0) return 0;
    const EntityRecord* r = entity_record(index);
    if (r->point_block == nullptr) return 0;
    Vec3 g10 = r->point_block[0];
    Vec3 g13 = r->point_block[3];
    Vec3 g14 = r->point_block[4];
    const Vec3 w = vec_sub(r->point_block[1], g14);

    const ObjectRef third = ordinate_third_surface(index);
    r = entity_record(index);
    const DimensionFields& d = r->dimension();
    if (is_type(third, ModelType::PLANE)) {
        const PlaneValue x = eval_plane(third);
        g14 = along(onto(g14, x), x.direction, d.offsets[kThirdSurface]);
    }
    const PlaneValue pa = eval_plane(r->surface_1);
    const PlaneValue pb = eval_plane(r->surface_2);
    if (is_type(d.bottom_plane_2, ModelType::CYLINDER)) {
        g13 = circle_clearance(g13, d.bottom_plane_2, pb, eval_plane(r->dimension_plane));
    } else if (const EntityRecord* mark = linked_record(d.linked_entity_2)) {
        RadialLineEnd end{};
        if (mark->kind == EntityKind::CENTRE_MARK) {
            centre_mark_end(d.linked_entity_2, &g13);
        } else if (is_radial_record(*mark) &&
                   radial_line_end(*mark, g13, r->surface_2, d.bottom_plane_2, r->dimension_plane, &end)) {
            g13 = end.origin;
        }
    } else if (is_type(d.point_2, ModelType::POINT)) {
        g13 = eval_point(d.point_2);
    }
    g10 = is_type(d.point_1, ModelType::POINT) ? eval_point(d.point_1) : onto(g13, pa);
    g13 = onto(g13, pb);
    g14 = along(onto(g14, pb), pb.direction, d.offsets[kFirstOrigin]);

    *p10 = g10;
    *p11 = vec_add(g14, w);
    *p13 = g13;
    *p14 = g14;
    return 1;
}

}  // namespace kv
