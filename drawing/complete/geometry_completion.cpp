// Geometry completion: side and cap planes of lines, rays and construction
// lines, the planes of centre marks, and the passes over arcs and cylinders.
#include "drawing/complete/geometry_completion.h"

#include "drawing/complete/cylinder_axis_index.h"

#include <cmath>
#include <initializer_list>

#include "drawing/complete/arc_ends_on_cylinders.h"
#include "drawing/complete/arc_surfaces.h"
#include "drawing/marking/change_marking.h"
#include "drawing/origin/part_origin.h"
#include "foundation/geometry/axes.h"
#include "foundation/geometry/line_plane_helpers.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/host_layer/ucs_frame.h"
#include "foundation/runtime/break_gates.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/load_services.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/objects/arc_objects.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/line_objects.h"
#include "model/objects/plane_objects.h"
#include "model/value_tables.h"

namespace kv {

namespace {

constexpr int kLinesStep = 6001;
constexpr int kArcsStep = 6002;
constexpr int kArcEndsStep = 6004;
constexpr int kCylinderLinesStep = 6006;
constexpr SiteId kLineObjectGate = 5101;
constexpr SiteId kCentreLineGate = 5505;
constexpr SiteId kCentreMarkGate = 5510;
constexpr SiteId kCentreLinetypeGate = 5511;
constexpr SiteId kOtherLinetypeGate = 5512;
constexpr SiteId kCylinderGate = 5513;
constexpr std::int32_t kCentreLineClass = 2;
constexpr std::int32_t kMarkingSite = 6;

double lo_length() { return active_tolerances().lo_length; }
double up_length() { return active_tolerances().up_length; }

int attach(std::int32_t site, std::int32_t check, ObjectRef point, ObjectRef surface) {
    return part_origin_services().attach_point_to_surface(site, check, point, surface);
}

// The PLANE that coincides with the XY plane of the command's UCS.
ObjectRef find_xy_plane() {
    const ObjectRef found = find_plane_through_line_marking(ucs_frame().xy_plane);
    return object_type(found) == ModelType::PLANE ? found : ObjectRef{};
}

PlaneValue plane_value(ObjectRef plane) {
    PlaneValue value{};
    get_plane(&plane, &value);
    return value;
}

Vec3 point_value(ObjectRef point) {
    Vec3 p{};
    get_point(&point, &p);
    return p;
}

// A direction replaced by the normal of an existing plane parallel to it,
// so that parallel lines get exactly parallel planes.
Vec3 snapped(Vec3 d) {
    Vec3 normal{};
    return find_plane_parallel(d, &normal) != 0 ? normal : vec_normalize(d);
}

// The normal of a side plane: across the line, in the drawing plane, in
// the sense the UCS X axis prefers.
Vec3 side_normal(Vec3 drawing_normal, Vec3 u) {
    return oriented_normal(drawing_normal, u, ucs_frame().yz_plane.direction);
}

double distance_from(Vec3 p, const PlaneValue& plane) {
    return std::fabs(signed_plane_distance(p, plane.point, plane.direction));
}

// The side plane through the planned value P (found within tol, or made
// from the kept axis, turned round when snapping reversed it); P takes the
// plane's value.
ObjectRef side_plane(PlaneValue* p, double tol, Axis kept, Vec3 u, Vec3 drawing_normal) {
    const ObjectRef found = find_plane_through_line(*p, tol);
    if (found.serial > 0) {
        *p = plane_value(found);
        return found;
    }
    if (vector_angle(kept.direction, p->direction) > 90.0) kept = Axis{kept.point, vec_cross(u, drawing_normal)};
    ObjectRef made = create_plane(current_model(), kept);
    set_plane(&made, p);
    return made;
}

// The cap plane at an end through the value Q: an existing one (Q takes
// its value) or a new one with the normal m.
ObjectRef cap_plane(PlaneValue* q, Vec3 m) {
    const ObjectRef found = find_plane_through_line_marking(*q);
    if (found.serial > 0) {
        *q = plane_value(found);
        return found;
    }
    ObjectRef made = create_plane(current_model(), Axis{q->point, m});
    set_plane(&made, q);
    return made;
}

// A line end on its side plane, cap plane and the XY plane, moved to where
// they meet when it lies off by more than LO_LENGTH_TOL (and stays where it
// is when they do not meet in one point).
void put_end_on_planes(const std::int32_t (&sites)[3], ObjectRef point, ObjectRef side, ObjectRef cap, ObjectRef xy,
                       const PlaneValue& side_value, const PlaneValue& cap_value) {
    attach(sites[0], 0, point, side);
    attach(sites[1], 0, point, cap);
    attach(sites[2], 1, point, xy);
    std::int32_t found = 0;
    const Vec3 meet = three_plane_intersection(plane_value(xy), cap_value, side_value, &found);
    if (found == 0) return;
    if (point_distance(point_value(point), meet) > lo_length()) set_point(&point, &meet);
}

// A loaded line as saved, with the drawing plane it is completed in.
struct LineFrame {
    Vec3 p0, p1, u;
    ObjectRef xy;
    Vec3 nz;
};

bool frame_of(ObjectRef line, LineFrame* f) {
    LineValue saved{};
    get_saved_line(&line, &saved);
    f->p0 = saved.point;
    f->p1 = vec_add(saved.point, saved.direction);
    f->u = vec_normalize(saved.direction);
    f->xy = find_xy_plane();
    f->nz = plane_value(f->xy).direction;
    return f->xy.serial != 0;
}

// The side plane planned through a point, and the tolerance it is looked
// for with: widened by half the distances of the line's POINTs when they lie
// off it (the plane then passes through their middle), or by the distance
// of the line itself when snapping turned the plane away from it. Without
// points, nothing is widened.
struct SidePlan {
    Axis kept;
    PlaneValue p;
    double tol;
};

SidePlan plan_side(const LineFrame& f, Vec3 through, std::initializer_list<Vec3> points) {
    SidePlan plan{Axis{through, side_normal(f.nz, f.u)}, PlaneValue{}, up_length()};
    plan.p = PlaneValue{through, snapped(plan.kept.direction)};
    if (points.size() == 0) return plan;
    const double e = distance_from(f.p0, plan.p);
    if (e > lo_length()) {
        plan.tol = e + up_length();
        return plan;
    }
    double sum = 0.0;
    bool off = false;
    Vec3 middle{};
    for (const Vec3 q : points) {
        const double d = distance_from(q, plan.p);
        sum += d;
        off = off || d > lo_length();
        middle = vec_add(middle, vec_scale(q, 1.0 / static_cast<double>(points.size())));
    }
    if (off) {
        plan.p.point = middle;
        plan.tol += sum / 2.0;
    }
    return plan;
}

ObjectRef side_plane_of(const LineFrame& f, SidePlan* plan) {
    return side_plane(&plan->p, plan->tol, plan->kept, f.u, f.nz);
}

void add_line_planes(ObjectRef line) {
    ObjectRef a, b;
    if (line_defining_members(line, &a, &b) == 0 || a.serial < 1 || b.serial < 1) return;
    LineFrame f;
    if (!frame_of(line, &f)) return;
    SidePlan plan = plan_side(f, midpoint(f.p0, f.p1), {point_value(a), point_value(b)});
    const ObjectRef side = side_plane_of(f, &plan);
    widen_plane_range(side, f.p0);
    widen_plane_range(side, f.p1);

    const Vec3 m = snapped(f.u);
    PlaneValue q1{f.p0, m};
    const ObjectRef cap1 = cap_plane(&q1, m);
    widen_plane_range(cap1, f.p0);
    PlaneValue q2{f.p1, q1.direction};
    const ObjectRef cap2 = cap_plane(&q2, m);
    widen_plane_range(cap2, f.p1);

    if (object_type(side) != ModelType::PLANE) return;
    set_defining_surfaces(line, side, f.xy);
    put_end_on_planes({501, 502, 503}, a, side, cap1, f.xy, plan.p, q1);
    put_end_on_planes({504, 505, 506}, b, side, cap2, f.xy, plan.p, q2);
    mark_point_plane_change(kMarkingSite, side, a, line);
    mark_point_plane_change(kMarkingSite, side, b, line);
}

void add_ray_planes(ObjectRef ray) {
    ObjectRef a, unused;
    line_defining_members(ray, &a, &unused);
    if (a.serial < 1) return;
    LineFrame f;
    if (!frame_of(ray, &f)) return;
    SidePlan plan = plan_side(f, f.p0, {point_value(a)});
    const ObjectRef side = side_plane_of(f, &plan);
    widen_plane_range(side, f.p0);

    const Vec3 m = snapped(f.u);
    PlaneValue q1{f.p0, m};
    const ObjectRef cap = cap_plane(&q1, m);
    widen_plane_range(cap, f.p0);

    if (object_type(side) != ModelType::PLANE) return;
    set_defining_surfaces(ray, side, f.xy);
    define_point_two_plane_line(ray, a, side, f.xy);
    put_end_on_planes({501, 502, 503}, a, side, cap, f.xy, plan.p, q1);
    mark_point_plane_change(kMarkingSite, side, a, ray);
}

void add_construction_line_planes(ObjectRef line) {
    LineFrame f;
    if (!frame_of(line, &f)) return;
    SidePlan plan = plan_side(f, midpoint(f.p0, f.p1), {});
    const ObjectRef side = side_plane_of(f, &plan);
    widen_plane_range(side, f.p0);
    widen_plane_range(side, f.p1);
    if (object_type(side) != ModelType::PLANE) return;
    set_defining_surfaces(line, side, f.xy);
    define_two_plane_line(line, side, f.xy);
}

ObjectRef centre_point_of(ObjectRef object) {
    switch (object_type(object)) {
        case ModelType::POINT: return object;
        case ModelType::ARC: return arc_centre_point(object);
        case ModelType::CYLINDER: return cylinder_centre_point(object);
        default: return ObjectRef{};
    }
}

bool same_object(ObjectRef a, ObjectRef b) { return a.model == b.model && a.serial == b.serial; }

// The planes across the lines of a centre mark, through their middles and
// so through the centre; the record keeps the XY plane as the plane it lies
// in (its dimension_plane) and the first two distinct planes as its surfaces.
void add_centre_mark_planes(std::int32_t index) {
    EntityRecord* r = entity_record(index);
    if (object_type(r->dimension_plane) != ModelType::PLANE) r->dimension_plane = find_xy_plane();
    if (object_type(r->dimension_plane) != ModelType::PLANE) return;
    const ObjectRef xy = r->dimension_plane;
    const ObjectRef centre = centre_point_of(r->object);
    for (std::int32_t i = 0; i < r->vertices.vertex_count; ++i) {
        if (check_loop_break(kCentreLineGate) != 0) return;
        r = entity_record(index);
        const Vec3 near = r->vertices.vertex_points[i];
        const Vec3 far = r->vertices.vertex_points_2[i];
        const Vec3 d = vec_sub(far, near);
        if (vec_length(d) == 0.0) continue;
        const PlaneValue q{midpoint(near, far), snapped(d)};
        ObjectRef plane = find_plane_through_line_marking(q);
        if (plane.serial == 0) plane = create_plane(current_model(), q);
        attach(507, 1, centre, plane);
        r = entity_record(index);
        if (r->surface_1.serial == 0) {
            r->surface_1 = plane;
            r->dimension_plane = xy;
        } else if (!same_object(plane, r->surface_1) && r->surface_2.serial == 0) {
            r->surface_2 = plane;
        }
    }
}

// The planes of one line, ray or construction line record; 1 when the
// record is one of them.
std::int32_t add_line_record_planes(const EntityRecord& r) {
    switch (r.kind) {
        case EntityKind::LINE: add_line_planes(r.object); return 1;
        case EntityKind::RAY_LINE: add_ray_planes(r.object); return 1;
        case EntityKind::X_LINE: add_construction_line_planes(r.object); return 1;
        default: return 0;
    }
}

std::int32_t add_planes_by_linetype(bool centre_lines, SiteId gate) {
    std::int32_t count = 0;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        if (check_loop_break(gate) != 0) break;
        const EntityRecord* r = entity_record(i);
        if (r == nullptr) continue;
        if ((entity_linetype_class(i) == kCentreLineClass) != centre_lines) continue;
        count += add_line_record_planes(*r);
    }
    return count;
}

bool replace_unless_tangent(ObjectRef* surface, ObjectRef cylinder, const CylinderRecord& record) {
    if (object_type(*surface) != ModelType::PLANE) return false;
    if (segment_at_plane_distance(plane_value(*surface), record) == 1) return false;
    *surface = cylinder;
    return true;
}

}  // namespace

void complete_geometry() {
    std::int32_t lines = 0;
    if (check_step_break(kLinesStep) == 0) {
        lines = add_surfaces_to_lines();
        trace_step_count(lines);
    }
    if (check_step_break(kArcsStep) == 0) trace_step_count(update_arcs());
    if (check_step_break(kArcEndsStep) == 0) trace_step_count(constrain_arcs_on_cylinders());
    if (lines < 1) return;
    if (check_step_break(kCylinderLinesStep) != 0) return;
    std::int32_t cursor = 0;
    ObjectRef line;
    CylinderAxisIndex cylinders;
    bool indexed = false;
    while (next_object_of_type(ModelType::LINE, &cursor, &line) != 0) {
        if (check_loop_break(kLineObjectGate) != 0) break;
        LineValue value{};
        if (get_line(&line, &value) == 0) continue;
        if (!indexed) {
            cylinders.build();
            indexed = true;
        }
        CylinderRecord record{};
        const ObjectRef cylinder = cylinders.first_along(value, &record);
        if (cylinder.serial != 0) attach_line_to_cylinder(line, cylinder, record);
    }
}

std::int32_t add_surfaces_to_lines() {
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        if (check_loop_break(kCentreMarkGate) != 0) break;
        const EntityRecord* r = entity_record(i);
        if (r != nullptr && entity_kind(i) == EntityKind::CENTRE_MARK) add_centre_mark_planes(i);
    }
    std::int32_t count = add_planes_by_linetype(true, kCentreLinetypeGate);
    if (check_loop_break(kOtherLinetypeGate) == 0) count += add_planes_by_linetype(false, kOtherLinetypeGate);
    return count;
}

void associate_line_to_cylinders(ObjectRef line) {
    LineValue value{};
    if (get_line(&line, &value) == 0) return;
    std::int32_t cursor = 0;
    ObjectRef cylinder;
    while (next_object_of_type(ModelType::CYLINDER, &cursor, &cylinder) != 0) {
        if (check_loop_break(kCylinderGate) != 0) return;
        const CylinderRecord record = eval_cylinder(cylinder);
        if (axes_at_distance(value, record) != 1) continue;
        attach_line_to_cylinder(line, cylinder, record);
        return;
    }
}

void attach_line_to_cylinder(ObjectRef line, ObjectRef cylinder, const CylinderRecord& record) {
    ObjectRef a, b;
    get_defining_surfaces(line, &a, &b);
    bool replaced = true;
    if (a.serial == 0) {
        a = cylinder;
    } else if (b.serial == 0) {
        b = cylinder;
    } else {
        replaced = replace_unless_tangent(&a, cylinder, record) || replace_unless_tangent(&b, cylinder, record);
    }
    if (replaced) set_defining_surfaces(line, a, b);
}

int get_defining_surfaces(ObjectRef object, ObjectRef* a, ObjectRef* b) {
    *a = ObjectRef{};
    *b = ObjectRef{};
    switch (object_type(object)) {
        case ModelType::LINE: get_end_members(object, a, b); break;
        case ModelType::ARC: arc_surfaces(object, a, b); break;
        case ModelType::CYLINDER: cylinder_centre_planes(object, a, b); break;
        default: return 0;
    }
    return a->serial > 0 && b->serial > 0 ? 1 : 0;
}

void set_defining_surfaces(ObjectRef object, ObjectRef a, ObjectRef b) {
    switch (object_type(object)) {
        case ModelType::LINE: set_end_members(object, a, b); break;
        case ModelType::ARC: set_arc_surfaces(object, a, b); break;
        default: break;
    }
    EntityRecord* r = entity_record(object_entity_index(object));
    if (r == nullptr) return;
    r->surface_1 = a;
    r->surface_2 = b;
}

}  // namespace kv
