// Angular dimensions in the model. The two legs become PLANEs through the
// vertex; where the second leg is free to turn, an ANGULAR item turns it from
// the first about the vertex, else the item measures the angle between them.
#include "dimensions/angular/angular_dimensions.h"

#include <cmath>
#include <utility>

#include "dimensions/angular/angular_legs.h"
#include "dimensions/angular/angular_points.h"
#include "dimensions/angular/vertex_angles.h"
#include "dimensions/helpers/dimension_helpers.h"
#include "dimensions/records/dimension_lookups.h"
#include "dimensions/records/dimension_values.h"
#include "drawing/ends/curve_end_points.h"
#include "drawing/marking/change_marking.h"
#include "drawing/origin/part_origin.h"
#include "drawing/origin_lines/origin_lines.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/matrices.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/host_layer/ucs_frame.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/settings/settings.h"
#include "model/entity_table.h"
#include "model/load_services.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/objects/equal_value_links.h"
#include "model/objects/plane_chains.h"
#include "model/objects/plane_objects.h"
#include "model/objects/value_items.h"
#include "model/value_tables.h"

namespace kv {
namespace {

constexpr std::int32_t kLegPlanesSite = 102;
constexpr std::int32_t kBuildSite = 105;
constexpr std::int32_t kOver180Site = 108;
constexpr std::int32_t kMeasuredDirectionSite = 108;
constexpr std::int32_t kReversedSite = 109;
// The index check of the item builders (no site of their own).
constexpr std::int32_t kPointSite = 3116;
constexpr std::int32_t kTakenBreakSite = 3202;
constexpr std::int32_t kOffPlaneSite = 4;
constexpr std::int32_t kVertexAttachSite = 601;
// A walk down a chain of turned planes longer than this runs in a loop.
constexpr std::int32_t kLongestAngleChain = 300;
// How far a leg point may lie off its leg plane before the legs' points are
// taken the other way round (drawing units, not a tolerance setting).
constexpr double kLegPointOffPlane = 0.001;

constexpr DimensionPointCode kCode0 = 0;
constexpr DimensionPointCode kCode3 = 3;
constexpr DimensionPointCode kCode4 = 4;
constexpr DimensionPointCode kCode5 = 5;
constexpr DimensionPointCode kArcPoint = 6;
constexpr DimensionPointCode kVertex = 7;
constexpr DimensionPointCode kArrowhead1 = 11;
constexpr DimensionPointCode kArrowhead2 = 12;

bool two_line_type(std::int32_t type) { return type == 2 || type == 130; }
bool three_point_type(std::int32_t type) { return type == 5 || type == 133; }
bool angular_type(std::int32_t type) { return two_line_type(type) || three_point_type(type); }

bool is_plane(ObjectRef ref) { return ref.serial > 0 && object_type(ref) == ModelType::PLANE; }

PlaneValue current_plane(ObjectRef ref) {
    PlaneValue p{};
    get_plane(&ref, &p);
    return p;
}

ValueRecord current_record(ObjectRef item) {
    ValueRecord r{};
    get_dimension_value(&item, &r);
    return r;
}

// The record as the item's current and saved value: at the load both stand
// for the drawing as read.
void store_record(ObjectRef item, const ValueRecord& r) {
    set_dimension_value(&item, &r);
    set_saved_dimension_value(&item, &r);
}

double angle_tol() { return settings_state().active.angle_tol; }

bool axis_aligned(Vec3 d) {
    const double c = std::cos(angle_tol() * kRadiansPerDegree);
    return std::fabs(d.x) >= c || std::fabs(d.y) >= c || std::fabs(d.z) >= c;
}

// The slot (DXF group - 10) of a writable point code, or -1.
int slot_of(std::int32_t type, DimensionPointCode code) {
    if (two_line_type(type)) {
        switch (code) {
            case 0: return 3;
            case 3: return 5;
            case 4: return 0;
            case 5: return 4;
            case 6: return 6;
            case 8: return 1;
            default: return -1;
        }
    }
    if (three_point_type(type)) {
        switch (code) {
            case 0:
            case 3: return 5;
            case 4: return 3;
            case 5: return 4;
            case 6: return 0;
            case 8: return 1;
            default: return -1;
        }
    }
    return -1;
}

Vec3 farther_from(Vec3 v, Vec3 first, Vec3 second) {
    return point_distance(second, v) > point_distance(first, v) ? second : first;
}

// The direction of a leg line through two of its points; when they
// coincide, from the vertex to the one farther from it.
Vec3 leg_line(Vec3 a, Vec3 b, Vec3 v) {
    const Vec3 w = vec_sub(b, a);
    if (vec_length(w) > geometry_tolerances().lo_length) return vec_normalize(w);
    return vec_normalize(vec_sub(farther_from(v, a, b), v));
}

// Leg n from the vertex: the arrowhead gives its side of the vertex, the
// leg line it lies nearer to (through the points of codes 3 and 4, or 0 and
// 5) its exact direction. An arrowhead point sits beside the leg by the
// arrowhead's width, which would tilt a leg plane by a fraction of a degree.
Vec3 leg_direction(std::int32_t index, int n) {
    const Vec3 d = angular_leg_direction(index, n);
    if (vec_length(d) <= 0.0) return d;
    const Vec3 v = get_dimension_point(index, kVertex);
    const Vec3 line_a = leg_line(get_dimension_point(index, kCode3), get_dimension_point(index, kCode4), v);
    const Vec3 line_b = leg_line(get_dimension_point(index, kCode0), get_dimension_point(index, kCode5), v);
    const double off_a = vec_length(vec_cross(d, line_a));
    const double off_b = vec_length(vec_cross(d, line_b));
    const Vec3 line = off_a <= off_b ? line_a : line_b;
    if (vec_length(line) <= 0.0) return d;
    return vec_dot(d, line) < 0.0 ? vec_scale(line, -1.0) : line;
}

// The leg points of the two legs change sides: codes 3 and 4 take those of
// codes 0 and 5 and the other way round.
void exchange_leg_points(std::int32_t index) {
    const Vec3 p3 = get_dimension_point(index, kCode3);
    const Vec3 p4 = get_dimension_point(index, kCode4);
    const Vec3 p0 = get_dimension_point(index, kCode0);
    const Vec3 p5 = get_dimension_point(index, kCode5);
    set_angular_dimension_point(index, kCode3, p0);
    set_angular_dimension_point(index, kCode4, p5);
    set_angular_dimension_point(index, kCode0, p3);
    set_angular_dimension_point(index, kCode5, p4);
}

// The legs exchanged in the record: points, surfaces, arrowheads, and the
// angle measured the other way round.
void exchange_legs(std::int32_t index) {
    EntityRecord& r = *entity_record(index);
    r.dimension().legs_swapped = 1;
    exchange_leg_points(index);
    std::swap(r.surface_1, r.surface_2);
    r.size = 360.0 - r.size;
    std::swap(r.point_lists.points_1, r.point_lists.points_2);
    std::swap(r.point_lists.point_count_1, r.point_lists.point_count_2);
}

// How near (in degrees) a direction comes to a plane normal, either sense.
double off_parallel(Vec3 d, Vec3 normal) {
    const double g = vector_angle(d, normal);
    return std::fmin(g, 180.0 - g);
}

// 1 when turning A's normal by +w about n comes nearer to B than turning it
// by -w, else -1: the sense in which the item turns plane A onto plane B.
std::int32_t turn_sense(Vec3 normal_a, Vec3 normal_b, Vec3 n, double w) {
    const Vec3 plus = rotate_direction_about_axis(normal_a, Vec3{}, n, w);
    const Vec3 minus = rotate_direction_about_axis(normal_a, Vec3{}, n, -w);
    return off_parallel(plus, normal_b) <= off_parallel(minus, normal_b) ? 1 : -1;
}

void remove_point_member(ObjectRef point, ObjectRef member) {
    const std::int32_t k = find_member(point, member);
    if (k >= 1) set_member_of(k, point, ObjectRef{});
}

// The plane through the vertex square to B and to the dimension plane,
// turned from B by a fixed right angle, so that the vertex keeps a third
// surface across B.
void make_auxiliary_plane(ObjectRef b, ObjectRef vertex_point, ObjectRef dimension_plane, Vec3 vertex) {
    const Vec3 nb = current_plane(b).direction;
    const Vec3 n = current_plane(dimension_plane).direction;
    const Axis turned = rotate_axis_about_axis(make_axis(vertex, n), 90.0, make_axis(vertex, nb));
    ObjectRef aux = find_plane_through_line_marking(turned);
    if (aux.serial <= 0) aux = create_plane(current_model(), turned);
    if (aux.serial <= 0) return;
    // The right angle in the sense that turns B's normal onto the plane's.
    const double fixed = signed_vector_angle(nb, current_plane(aux).direction, n) < 0.0 ? -90.0 : 90.0;
    const ObjectRef item = create_value_item(current_model(), make_value_record(fixed, ValueKind::ANGULAR));
    define_angle_plane(aux, b, item, vertex_point, dimension_plane);
    remove_point_member(vertex_point, aux);
    remove_point_member(vertex_point, b);
}

Vec3 dimension_normal(const EntityRecord& r) {
    if (is_plane(r.dimension_plane)) return current_plane(r.dimension_plane).direction;
    return vec_length(r.dimension().normal) > 0.0 ? vec_normalize(r.dimension().normal) : Vec3{0.0, 0.0, 1.0};
}

void flip_direction(std::int32_t site_to_1, std::int32_t site_to_2, std::int32_t index) {
    const std::int32_t was = entity_record(index)->dimension().direction;
    if (was == 2)
        set_dimension_direction(site_to_1, index, 1);
    else
        set_dimension_direction(site_to_2, index, 2);
}

// The arc's data for the display and the write-back: its radius and
// quadrant, and the leg points' offsets from the planes square to the legs.
void record_arc_data(std::int32_t index, Vec3 n) {
    EntityRecord& r = *entity_record(index);
    if (!is_plane(r.surface_1) || !is_plane(r.surface_2)) return;
    const PlaneValue plane_1 = current_plane(r.surface_1);
    const PlaneValue plane_2 = current_plane(r.surface_2);
    const Vec3 v = get_dimension_point(index, kVertex);
    const Vec3 p3 = get_dimension_point(index, kCode3);
    const Vec3 p4 = get_dimension_point(index, kCode4);
    const Vec3 p0 = get_dimension_point(index, kCode0);
    const Vec3 p5 = get_dimension_point(index, kCode5);
    const Vec3 p6 = get_dimension_point(index, kArcPoint);
    const Vec3 m1 = midpoint(v, farther_from(v, p3, p4));
    const Vec3 m2 = midpoint(v, farther_from(v, p0, p5));
    r.dimension().arc_radius = point_distance(p6, v);
    r.dimension().arc_quadrant = angular_arc_quadrant(p6, v, m1, m2, plane_1, plane_2);
    const Vec3 e1 = vec_normalize(vec_cross(n, plane_1.direction));
    const Vec3 e2 = vec_normalize(vec_cross(n, plane_2.direction));
    r.dimension().leg_offsets[0] = signed_plane_distance(p3, v, e1);
    r.dimension().leg_offsets[2] = signed_plane_distance(p4, v, e1);
    r.dimension().leg_offsets[1] = signed_plane_distance(p0, v, e2);
    r.dimension().leg_offsets[3] = signed_plane_distance(p5, v, e2);
}

// The direction flag from the arrowheads: 3 for a measured item, else 2 when
// the arc turns positively from the first to the second arrowhead (seen along
// the dimension's normal), 1 when it turns negatively.
void set_angular_direction(std::int32_t index, ObjectRef item, Vec3 n) {
    const EntityRecord& r = *entity_record(index);
    const Vec3 v = get_dimension_point(index, kVertex);
    const Vec3 h1 = get_dimension_point(index, kArrowhead1);
    const Vec3 h2 = get_dimension_point(index, kArrowhead2);
    const Vec3 reference = vec_length(r.dimension().normal) > 0.0 ? r.dimension().normal : n;
    double s = signed_vector_angle(vec_normalize(vec_sub(h1, v)), vec_normalize(vec_sub(h2, v)), reference);
    const PlaneValue plane_1 = current_plane(r.surface_1);
    if (std::fabs(signed_plane_distance(h2, plane_1.point, plane_1.direction)) <
        std::fabs(signed_plane_distance(h1, plane_1.point, plane_1.direction)))
        s = -s;
    if (object_construction(item) == VALUE_MEASURED)
        set_dimension_direction(kBuildSite, index, 3);
    else if (s >= 0.0)
        set_dimension_direction(106, index, 2);
    else
        set_dimension_direction(kBuildSite, index, 1);
}

}  // namespace

Vec3 oriented_normal(Vec3 a, Vec3 b) { return oriented_normal(a, b, ucs_frame().yz_plane.direction); }

void set_angular_dimension_point(std::int32_t index, DimensionPointCode code, Vec3 p) {
    const EntityRecord* r = entity_record(index);
    if (r == nullptr) return;
    const int slot = slot_of(r->dimension().dimension_type, code);
    if (slot >= 0) set_entity_point(index, slot, p);
}

ObjectRef find_or_create_leg_plane(const Axis& axis) {
    if (vec_length(axis.direction) <= 0.0) return ObjectRef{};
    const PlaneValue plane = make_axis(axis.point, vec_normalize(axis.direction));
    const ObjectRef found = find_plane_through_line_marking(plane);
    if (found.serial > 0) return found;
    PlaneValue made = plane;
    if (made.direction.x == -1.0)
        made.direction.x = 1.0;
    else if (made.direction.y == -1.0)
        made.direction.y = 1.0;
    else if (made.direction.z == -1.0)
        made.direction.z = 1.0;
    return create_plane(current_model(), made);
}

void make_angular_leg_planes(std::int32_t index, Vec3 n) {
    if (entity_index_ok(kLegPlanesSite, index) == 0) return;
    EntityRecord& r = *entity_record(index);
    const Vec3 v = get_dimension_point(index, kVertex);
    Vec3 d1 = leg_direction(index, 1);
    Vec3 d2 = leg_direction(index, 2);
    // Without both legs there is nothing to lay a plane along.
    if (vec_length(d1) <= 0.0 || vec_length(d2) <= 0.0 || vec_length(n) <= 0.0) return;
    const double a = signed_vector_angle(d1, d2, n);

    ObjectRef plane_1 = is_plane(r.surface_1) ? r.surface_1 : ObjectRef{};
    ObjectRef plane_2 = is_plane(r.surface_2) ? r.surface_2 : ObjectRef{};
    if (!is_plane(plane_1) && !is_plane(plane_2)) {
        const Vec3 k1 = oriented_normal(d1, n);
        const Vec3 k2 = oriented_normal(d2, n);
        Vec3 parallel{};
        if (find_plane_parallel(k1, &parallel) == 1)
            plane_1 = find_or_create_leg_plane(make_axis(v, parallel));
        else if (find_plane_parallel(k2, &parallel) == 1)
            plane_2 = find_or_create_leg_plane(make_axis(v, parallel));
        else
            plane_1 = find_or_create_leg_plane(make_axis(v, k1));
    }
    if (is_plane(plane_1) && !is_plane(plane_2)) {
        const Vec3 k = rotate_direction_about_axis(current_plane(plane_1).direction, v, n, a);
        plane_2 = find_or_create_leg_plane(make_axis(v, k));
    } else if (is_plane(plane_2) && !is_plane(plane_1)) {
        const Vec3 k = rotate_direction_about_axis(current_plane(plane_2).direction, v, n, -a);
        plane_1 = find_or_create_leg_plane(make_axis(v, k));
    }

    if (is_plane(plane_1)) {
        const PlaneValue p = current_plane(plane_1);
        const double off_4 = std::fabs(signed_plane_distance(get_dimension_point(index, kCode4), p.point, p.direction));
        const double off_3 = std::fabs(signed_plane_distance(get_dimension_point(index, kCode3), p.point, p.direction));
        if (off_4 > kLegPointOffPlane || off_3 > kLegPointOffPlane) exchange_leg_points(index);
    }

    d1 = leg_direction(index, 1);
    d2 = leg_direction(index, 2);
    if (axis_aligned(d2)) std::swap(d1, d2);
    if (directions_parallel(d1, d2, geometry_tolerances().angle_sine) == 0) {
        store_dimension_value_part(index, 0, signed_vector_angle(d1, d2, n));
        r.surface_1 = plane_1;
        r.surface_2 = plane_2;
    }
    if (r.dimension().dimension_type == 130) r.dimension().dimension_type = 2;
    if (r.dimension().dimension_type == 133) r.dimension().dimension_type = 5;
}

int angle_chain_independent(ObjectRef a, ObjectRef b) {
    ObjectRef plane = b;
    for (std::int32_t step = 0; step < kLongestAngleChain; ++step) {
        if (object_construction(plane) != PLANE_TURNED) return 1;
        const ObjectRef next = follow_plane_chain(CHAIN_PARENT, plane);
        if (surfaces_aligned(next, a) == 1) return 0;
        if (next.serial <= 0 || same_object(next, plane.model, plane.serial) == 1) return 1;
        plane = next;
    }
    // A chain of turned planes that runs in a loop: no further angle on it.
    return 0;
}

int leg_plane_taken(ObjectRef b, Vec3 vertex) {
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        if (check_loop_break(kTakenBreakSite) != 0) break;
        const EntityRecord* r = entity_record(i);
        if (r == nullptr || entity_kind(i) != EntityKind::DIMENSION || !angular_type(r->dimension().dimension_type))
            continue;
        const ObjectRef other = r->surface_2;
        if (other.serial <= 0 || other.serial == b.serial) continue;
        if (surfaces_aligned(other, b) == 1) return 1;
    }
    const double up = geometry_tolerances().up_length;
    const Vec3 origin = part_origin_position();
    if (origin_line_count() <= 0 || point_distance(vertex, origin) <= up) return 0;
    const Vec3 normal = current_plane(b).direction;
    for (std::int32_t i = 1; i <= origin_line_count(); ++i) {
        const OriginLine* line = origin_line(i);
        if (line == nullptr) continue;
        const bool aligned = directions_parallel(line->direction, normal, geometry_tolerances().angle_sine) == 1 ||
                             directions_perpendicular(line->direction, normal, angle_tol()) == 1;
        if (aligned && point_line_distance(origin, line->point, line->direction) <= up) return 1;
    }
    return 0;
}

ObjectRef make_angular_value_item(ObjectRef a, ObjectRef b, ObjectRef dimension_plane, double angle,
                                  std::int32_t index) {
    if (entity_index_ok(kPointSite, index) == 0) return ObjectRef{};
    if (is_plane(b)) {
        const Vec3 nb = current_plane(b).direction;
        if (nb.x == 1.0 || nb.y == 1.0 || nb.z == 1.0) b = ObjectRef{};
    }
    const Vec3 v = get_dimension_point(index, kVertex);
    if (is_plane(b) && leg_plane_taken(b, v) == 1) b = ObjectRef{};
    if (!is_plane(a) || !is_plane(b) || !is_plane(dimension_plane) || plane_dimension_value(b).serial > 0)
        return ObjectRef{};

    const double measured = entity_record(index)->size;
    const double w = measured != 0.0 ? measured : angle;
    std::int32_t met = 0;
    const Vec3 corner =
        three_plane_intersection(current_plane(dimension_plane), current_plane(b), current_plane(a), &met);
    if (met != 1) return ObjectRef{};
    const ObjectRef vertex_point = find_or_make_point(corner);
    part_origin_services().attach_point_to_surface(kVertexAttachSite, 0, vertex_point, a);

    ValueRecord record = dimension_value_record(index, w, ValueKind::ANGULAR);
    if (record.value > 360.0) record.value -= 360.0;
    if (record.secondary_value > 360.0) record.secondary_value -= 360.0;
    if (is_right_angle(w) == 1 || angle_chain_independent(a, b) == 0) {
        const ObjectRef item = create_value_item(current_model(), record);
        define_measured_value(item, a, b);
        set_dimension_direction(kReversedSite, index, 3);
        return item;
    }
    // The item turns A onto B in the sense the drawing shows.
    const Vec3 n = current_plane(dimension_plane).direction;
    record.sign = turn_sense(current_plane(a).direction, current_plane(b).direction, n, record.value);
    const ObjectRef item = create_value_item(current_model(), record);
    define_angle_plane(b, a, item, vertex_point, dimension_plane);
    make_auxiliary_plane(b, vertex_point, dimension_plane, corner);
    return item;
}

std::int32_t angular_arc_quadrant(Vec3 p, Vec3 vertex, Vec3 m1, Vec3 m2, const PlaneValue& plane_1,
                                  const PlaneValue& plane_2) {
    const Vec3 u1 = vec_normalize(vec_sub(m1, vertex));
    const Vec3 u2 = vec_normalize(vec_sub(m2, vertex));
    const PlaneValue a = make_axis(vertex, normal_towards_point(m2, vertex, plane_1.direction));
    const PlaneValue b = make_axis(vertex, normal_towards_point(m1, vertex, plane_2.direction));
    const Vec3 plus_1 = vec_add(vertex, u1);
    const Vec3 minus_1 = vec_sub(vertex, u1);
    const Vec3 plus_2 = vec_add(vertex, u2);
    const Vec3 minus_2 = vec_sub(vertex, u2);
    if (point_between_planes(p, plus_1, plus_2, a, b) == 1) return 1;
    if (point_between_planes(p, minus_1, plus_2, a, b) == 1) return 2;
    if (point_between_planes(p, minus_1, minus_2, a, b) == 1) return 3;
    if (point_between_planes(p, plus_1, minus_2, a, b) == 1) return 4;
    return 0;
}

int point_between_planes(Vec3 p, Vec3 x, Vec3 y, const PlaneValue& plane_a, const PlaneValue& plane_b) {
    const Vec3 m = midpoint(x, y);
    for (const PlaneValue* plane : {&plane_a, &plane_b}) {
        const double dp = signed_plane_distance(p, plane->point, plane->direction);
        const double dm = signed_plane_distance(m, plane->point, plane->direction);
        if (dp != 0.0 && (dp > 0.0) != (dm > 0.0)) return 0;
    }
    return 1;
}

void fix_angular_value(std::int32_t index, ObjectRef item) {
    if (entity_index_ok(kPointSite, index) == 0 || item.serial <= 0) return;
    ValueRecord record = current_record(item);
    EntityRecord& r = *entity_record(index);
    AngularPoints points;
    std::int32_t form = 0;
    std::int32_t quadrant = 0;
    if (rebuild_angular_dimension_points(index, &points) == 1) {
        form = points.form;
        quadrant = points.quadrant;
    } else {
        // Without a rebuild the record stands as read.
        form = two_line_type(r.dimension().dimension_type) ? 2 : 5;
        quadrant = r.dimension().arc_quadrant;
    }
    // The legs of the record as read: from the vertex towards its arrowheads.
    const Vec3 leg_1 = leg_direction(index, 1);
    const Vec3 leg_2 = leg_direction(index, 2);
    const double a = std::fabs(vector_angle(leg_1, leg_2));
    if (form == 2) {
        record.value = a;
    } else if (form == 5 && quadrant > 1) {
        record.value = 360.0 - a;
        flip_direction(101, 102, index);
        // Turning the other way by the rest of the full turn puts the leg
        // where it was drawn.
        if (object_construction(item) != VALUE_MEASURED) record.sign = -record.sign;
    }
    if (r.dimension().legs_swapped == 1) {
        record.sign = -record.sign;
        flip_direction(103, 104, index);
    }
    record.secondary_value = record.value;
    store_record(item, record);
}

void build_angular_dimension(std::int32_t index) {
    if (entity_index_ok(kBuildSite, index) == 0) return;
    EntityRecord& r = *entity_record(index);
    const Vec3 n = dimension_normal(r);
    make_angular_leg_planes(index, n);

    ObjectRef item = r.object;
    const double a_read = signed_vector_angle(leg_direction(index, 1), leg_direction(index, 2), n);
    if (item.serial <= 0 && (r.flags & ENTITY_REFERENCE_TEXT) == 0 && is_plane(r.surface_1) && is_plane(r.surface_2)) {
        item = make_angular_value_item(r.surface_1, r.surface_2, r.dimension_plane, a_read, index);
        if (item.serial <= 0) {
            item = make_angular_value_item(r.surface_2, r.surface_1, r.dimension_plane, a_read, index);
            if (item.serial > 0) {
                exchange_legs(index);
                // The sense is kept the other way round here; the value's fix
                // turns it back for exchanged legs.
                ValueRecord record = current_record(item);
                const Vec3 k1 = current_plane(r.surface_1).direction;
                const Vec3 k2 = current_plane(r.surface_2).direction;
                record.sign = -turn_sense(k1, k2, n, record.value);
                store_record(item, record);
            }
        }
    }
    if (item.serial > 0) set_object_bit7(item, (r.flags & ENTITY_ANGLE_BRACKETS) != 0 ? 1 : 0);

    const double a = signed_vector_angle(leg_direction(index, 1), leg_direction(index, 2), n);
    bool measured_here = false;
    if (item.serial <= 0) {
        item = create_value_item(current_model(), dimension_value_record(index, a, ValueKind::ANGULAR));
        define_measured_value(item, r.surface_1, r.surface_2);
        set_dimension_direction(kMeasuredDirectionSite, index, 3);
        measured_here = true;
    }
    if (item.serial > 0) {
        set_object_entity_index(item, index);
        r.object = item;
        mark_locked_dimension_value(index);
    }
    if (measured_here) relate_angles_at_vertex(item, r.surface_1, r.surface_2);

    record_arc_data(index, n);

    if (measured_here || item.serial <= 0) return;
    mark_if_point_off_plane(kOffPlaneSite, r.surface_1, get_dimension_point(index, kCode3), item);
    mark_if_point_off_plane(kOffPlaneSite, r.surface_1, get_dimension_point(index, kCode4), item);
    mark_if_point_off_plane(kOffPlaneSite, r.surface_2, get_dimension_point(index, kCode0), item);
    mark_if_point_off_plane(kOffPlaneSite, r.surface_2, get_dimension_point(index, kCode5), item);
    if (two_line_type(r.dimension().dimension_type)) set_object_bit12(item, 1);
    if (three_point_type(r.dimension().dimension_type) && r.dimension().arc_quadrant != 1)
        r.dimension().arc_quadrant = 3;
    store_dimension_value_part(index, 0, a);
    set_angular_direction(index, item, n);
    fix_angular_value(index, item);
}

int check_angle_over_180(std::int32_t index, std::int32_t* flag) {
    *flag = 0;
    if (entity_index_ok(kOver180Site, index) == 0) return 0;
    AngularPoints points;
    rebuild_angular_dimension_points(index, &points);
    EntityRecord& r = *entity_record(index);
    if (two_line_type(r.dimension().dimension_type) && r.object.serial > 0 && current_record(r.object).value > 180.0) {
        *flag = 1;
        r.dimension().arc_quadrant = 3;
    }
    return 1;
}

int leg_point_reversed(std::int32_t index, int n) {
    if (entity_index_ok(kReversedSite, index) == 0 || (n != 1 && n != 2)) return 0;
    const Vec3 u = leg_direction(index, n);
    const Vec3 v = get_dimension_point(index, kVertex);
    const Vec3 w = vec_normalize(vec_sub(get_dimension_point(index, n == 1 ? kCode4 : kCode5), v));
    return vec_length(vec_add(u, w)) < 1.0 ? 1 : 0;
}

int angular_arc_geometry(std::int32_t index, std::array<Vec3, 6>* points, std::int32_t* quadrant, std::int32_t* form) {
    std::array<Vec3, 7> groups{};
    if (read_dimension_points(index, &groups) != 1) return 1;
    const EntityRecord* r = entity_record(index);
    if (r == nullptr) return 1;
    *points = {groups[0], groups[1], groups[3], groups[4], groups[5], groups[6]};
    *form = two_line_type(r->dimension().dimension_type) ? 2 : 5;
    *quadrant = r->dimension().arc_quadrant;
    return 1;
}

}  // namespace kv
