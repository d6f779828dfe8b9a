// The polyline reader: the vertices of a POLYLINE (with its VERTEX entities)
// or an LWPOLYLINE are collected, the polyline is refused when it lies off
// the UCS XY plane, and it becomes either one fitted SPLINE between two
// POINTs or an entity list of one new LINE or ARC entity per segment.
#include "drawing/write/polyline_reader.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "drawing/readers/entity_groups.h"
#include "drawing/write/arc_writer.h"
#include "drawing/write/line_writer.h"
#include "foundation/geometry/arcs.h"
#include "foundation/geometry/curve_record.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/host_access/system_variables.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/host_layer/database_access.h"
#include "foundation/host_layer/entity_helpers.h"
#include "foundation/host_layer/layers.h"
#include "foundation/host_layer/ucs_frame.h"
#include "foundation/runtime/host_release.h"
#include "foundation/settings/settings.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/plane_chains.h"
#include "model/objects/point_objects.h"
#include "model/objects/spline_objects.h"
#include "model/value_tables.h"

namespace kv {
namespace {

constexpr std::int32_t kVertexSite = 71;
constexpr std::int32_t kLastVertexSite = 72;
constexpr std::int32_t kIndexSite = 5406;
constexpr std::int32_t kSegmentSite = 5401;
constexpr std::int32_t kClosingSegmentSite = 5402;
constexpr double kRightAngleTolerance = 1.0;  // degrees

std::int32_t g_off_plane_vertices = 0;

enum class PolylineShape { FITTED = 1, SEGMENTS = 2, CURVE_FIT = 3 };

// What the walk collects of one polyline; the vertex arrays run in step,
// index 0 being vertex 1.
struct PolylineData {
    std::vector<Vec3> points;
    std::vector<double> bulges;
    std::vector<std::int32_t> vertex_flags;
    std::int32_t flags = 0;
    std::int32_t curve_type = 0;
    std::int32_t colour = 256;
    Vec3 extrusion{0, 0, 1};
    bool handle_reference = false;
    bool locked = false;
    std::int32_t off_plane = 0;
    std::int32_t in_plane = 0;

    std::int32_t count() const { return static_cast<std::int32_t>(points.size()); }
    bool closed() const { return (flags & 1) != 0; }
};

// A group 42 belongs to the vertex read last: a vertex without one keeps 0.
void set_last_bulge(PolylineData& data, const resbuf& item) {
    const auto value = group_real(item);
    if (value && !data.bulges.empty()) data.bulges.back() = *value;
}

// The groups every list of a polyline may carry.
void take_common_group(std::int32_t index, const resbuf& item, PolylineData& data) {
    switch (item.restype) {
        case 42: set_last_bulge(data, item); break;
        case 62:
            if (const auto colour = group_short(item)) data.colour = *colour;
            break;
        case 75:
            if (const auto type = group_short(item)) data.curve_type = *type;
            break;
        case 210:
            if (const auto normal = group_point(item)) data.extrusion = *normal;
            break;
        case 1005: data.handle_reference = true; break;
        case 8:
            if (const char* layer = group_text(item)) {
                data.locked = layer_is_locked(layer) != 0;
                register_entity_layer(index, layer);
            }
            break;
        default: break;
    }
}

void append_vertex(PolylineData& data, Vec3 p, std::int32_t flags) {
    data.points.push_back(p);
    data.bulges.push_back(0.0);
    data.vertex_flags.push_back(flags);
}

// One LWPOLYLINE list: the database's vertices where it gives them, else the
// group's point put onto the UCS XY plane.
void collect_lwpolyline(const ads_name entity, const resbuf* list, std::int32_t index, PolylineData& data) {
    const PlaneValue& xy = ucs_frame().xy_plane;
    // The database's vertices, fetched in one pass: asked for one at a time,
    // each answer would cost a walk over the whole polyline.
    const std::vector<Vec3> stored = get_polyline_vertices(entity);
    std::size_t next_vertex = 0;
    for (const resbuf* item = list; item != nullptr; item = item->rbnext) {
        if (item->restype == -2) break;
        if (item->restype == 10) {
            const auto read = group_point(*item);
            if (!read) continue;
            Vec3 vertex{};
            Vec3 tested = *read;
            if (next_vertex < stored.size()) {
                vertex = stored[next_vertex++];
                tested = vertex;
            } else {
                vertex = project_point_to_plane(*read, xy.point, xy.direction);
            }
            if (point_in_ucs_plane_quiet(tested) == 0) {
                ++g_off_plane_vertices;
                ++data.off_plane;
            } else {
                ++data.in_plane;
            }
            append_vertex(data, vertex, 0);
        } else if (item->restype == 70) {
            if (const auto flags = group_short(*item)) data.flags = *flags;
        } else {
            take_common_group(index, *item, data);
        }
    }
}

bool names_type(const resbuf& item, std::string_view name) {
    const char* type = group_text(item);
    return item.restype == 0 && type != nullptr && std::string_view(type) == name;
}

// The groups of one list of a POLYLINE; true once the SEQEND's back link
// (group -2) or the SEQEND itself was met.
bool take_polyline_list(const resbuf* list, std::int32_t index, PolylineData& data, bool& vertex_mode) {
    bool ended = false;
    for (const resbuf* item = list; item != nullptr; item = item->rbnext) {
        switch (item->restype) {
            case -2: return true;
            case 0:
                if (names_type(*item, "VERTEX")) vertex_mode = true;
                if (names_type(*item, "SEQEND")) ended = true;
                break;
            case 10:
                if (!vertex_mode) break;
                if (const auto p = group_point(*item)) append_vertex(data, *p, 0);
                break;
            case 70:
                if (const auto flags = group_short(*item)) {
                    if (!vertex_mode)
                        data.flags = *flags;
                    else if (!data.vertex_flags.empty())
                        data.vertex_flags.back() = *flags;
                }
                break;
            default: take_common_group(index, *item, data);
        }
    }
    return ended;
}

// The header list, then the list of every following entity up to the SEQEND.
// A walk that finds no next entity or cannot read one ends there.
void collect_polyline(const ads_name entity, const resbuf* list, std::int32_t index, PolylineData& data) {
    bool vertex_mode = false;
    if (take_polyline_list(list, index, data, vertex_mode)) return;
    ads_name next{entity[0], entity[1]};
    const int mode = release_number() == 12 ? 0 : 1;
    while (ADS_tools_entnext(next) == RTNORM) {
        resbuf* sub = ADS_tools_entget(kVertexSite, mode, next);
        if (sub == nullptr) return;
        const bool ended = take_polyline_list(sub, index, data, vertex_mode);
        ADS_tools_relrb(ended ? kLastVertexSite : kVertexSite, &sub);
        if (ended) return;
    }
}

// 1 when the direction runs along a normal of the first part origin's planes.
int direction_along_origin_axes(Vec3 direction) {
    const PartOrigin& origin = first_origin();
    if (origin.set == 0) return 0;
    const double tol = std::sin(settings_state().active.angle_tol * kRadiansPerDegree);
    for (ObjectRef plane : origin.planes) {
        PlaneValue value{};
        if (get_plane(&plane, &value) != 1) continue;
        if (directions_parallel(direction, value.direction, tol) == 1) return 1;
    }
    return 0;
}

PolylineShape polyline_shape(const PolylineData& data) {
    if ((data.flags & 2) != 0) return PolylineShape::CURVE_FIT;
    if (data.curve_type > 0 || (data.flags & 4) != 0) return PolylineShape::FITTED;
    const std::int32_t n = data.count();
    std::int32_t z = 0;
    for (double b : data.bulges) z += b != 0.0 ? 1 : 0;
    if (z == n - 1) return PolylineShape::FITTED;
    if ((z == 2 || z == 0) && n == 2) return PolylineShape::SEGMENTS;
    if (z == 0 && n >= 3) {
        const auto& p = data.points;
        for (std::int32_t k = 1; k + 1 < n; ++k)
            if (directions_perpendicular(vec_normalize(vec_sub(p[k], p[k - 1])), vec_normalize(vec_sub(p[k + 1], p[k])),
                                         kRightAngleTolerance) == 1)
                return PolylineShape::SEGMENTS;
        for (std::int32_t k = 0; k + 1 < n; ++k)
            if (direction_along_origin_axes(vec_normalize(vec_sub(p[k + 1], p[k]))) == 1)
                return PolylineShape::SEGMENTS;
        return PolylineShape::FITTED;
    }
    return PolylineShape::SEGMENTS;
}

// Whether a vertex of a fitted polyline is a point of its curve: a plain
// vertex, a spline frame control point or a 3D polyline vertex.
bool on_fitted_curve(std::int32_t flags) { return flags == 0 || (flags & 16) != 0 || (flags & 32) != 0; }

// The SPLINE through the curve's points, held by POINTs at its ends.
ObjectRef make_spline(CurveRecord& curve, Vec3 start, Vec3 end) {
    ObjectRef start_point = find_point_near_marking(start);
    if (start_point.serial != 0) {
        Vec3 at = start;
        if (get_point(&start_point, &at) == 1 && curve.fit_points != nullptr) curve_set_point(0, at, &curve);
        start = at;
    } else {
        start_point = create_point(current_model(), start);
    }
    ObjectRef end_point = start_point;
    if (vec_length(vec_sub(end, start)) > geometry_tolerances().lo_length || end_point.serial == 0)
        end_point = create_point(current_model(), end);
    const ObjectRef spline = create_spline(current_model(), curve);
    set_object_bit7(spline, same_object(start_point, end_point.model, end_point.serial) == 1 ? 0 : 1);
    define_spline(spline, start_point, end_point);
    set_value_valid(spline, 0);
    curve_free(&curve);
    return spline;
}

ObjectRef fitted_curve(std::int32_t index, bool closed, const PolylineData& data, bool curve_fit) {
    EntityRecord& record = *entity_record(index);
    const std::int32_t n = data.count();
    CurveRecord curve;
    curve_clear(&curve);
    std::int32_t taken = 0;
    for (std::int32_t k = 1; k <= n; ++k) {
        if (!curve_fit && !on_fitted_curve(data.vertex_flags[k - 1])) continue;
        curve_append_point(data.points[k - 1], &curve);
        ++taken;
        if (!curve_fit && k > 1 && record.first_curve_vertex == 0) record.first_curve_vertex = k;
    }
    record.polyline_vertex_count = n;
    if (curve_fit) record.first_curve_vertex = 2;
    const Vec3 first = data.points.front();
    const Vec3 end = closed ? first : data.points.back();
    if (closed) curve_append_point(first, &curve);
    if (!curve_fit && taken == 1 && n == 2) {
        curve_append_point(first, &curve);
        curve_append_point(end, &curve);
    }
    return make_spline(curve, first, end);
}

// The LINE or ARC of one segment, read into its own record; its object, null
// when none was made.
ObjectRef segment_object(Vec3 a, Vec3 b, double bulge, Vec3 shift, Vec3 normal, std::int32_t site) {
    if (bulge != 0.0) {
        const Vec3 s = vec_add(a, shift);
        const Vec3 e = vec_add(b, shift);
        const double chord = vec_length(vec_sub(e, s));
        const Vec3 side = vec_normalize(vec_cross(normal, vec_sub(e, s)));
        const Vec3 m = offset_point(midpoint(s, e), side, -0.5 * bulge * chord);
        const std::int32_t made = make_arc_entity(arc_through_three_points(e, m, s));
        // An arc the arc reader judged degenerate is left to be erased; its
        // segment is taken as the straight line it is.
        if (made != 0 && entity_index_ok(site, made) == 1) {
            const EntityRecord& arc = *entity_record(made);
            if (entity_kind(made) != EntityKind::DELETE && arc.object.serial != 0) return arc.object;
        }
    }
    const std::int32_t made = make_line_entity(a, vec_sub(b, a));
    if (made != 0 && entity_index_ok(site, made) == 1) {
        const EntityRecord& line = *entity_record(made);
        if (entity_kind(made) != EntityKind::DELETE && line.object.serial != 0) return line.object;
    }
    return ObjectRef{};
}

// The records the segments add may move the table: the polyline's record is
// looked up again after them.
ObjectRef make_segments(std::int32_t index, bool closed, const PolylineData& data) {
    const Vec3 shift = vec_scale(read_view_state("UCSORG"), -1.0);
    const ObjectRef list = make_entlist_object(current_model());
    PlaneValue plane{};
    ObjectRef plane_ref = entity_record(index)->dimension_plane;
    const Vec3 normal = object_type(plane_ref) == ModelType::PLANE && get_plane(&plane_ref, &plane) == 1
                            ? plane.direction
                            : vec_normalize(data.extrusion);
    const std::int32_t n = data.count();
    const std::int32_t segments = closed ? n : n - 1;
    for (std::int32_t k = 1; k <= segments; ++k) {
        const Vec3 a = data.points[k - 1];
        const Vec3 b = data.points[k % n];
        const std::int32_t site = k == n ? kClosingSegmentSite : kSegmentSite;
        ObjectRef member = segment_object(a, b, data.bulges[k - 1], shift, normal, site);
        if (member.serial != 0) {
            set_object_bit9(member, 0);
        } else {
            // A segment that made nothing holds its place with the POINT at
            // its start, so that member k stays the segment from vertex k.
            member = find_point_near_marking(a);
            if (member.serial == 0) member = create_point(current_model(), a);
        }
        set_member_after_last(list, member);
    }
    EntityRecord& record = *entity_record(index);
    record.polyline_vertex_count = n;
    record.first_curve_vertex = 2;
    set_value_valid(list, 0);
    set_entity_kind(index, EntityKind::POLYCURVE);
    return list;
}

void finish_object(std::int32_t index, ObjectRef object, const PolylineData& data) {
    set_object_bit0(object, data.locked ? 1 : 0);
    if (EntityRecord* record = entity_record(index)) record->locked_layer = data.locked ? 1 : 0;
    attach_model_object(index, object);
    if (data.handle_reference) {
        set_object_bit9(object, 0);
        set_object_bit10(object, 1);
    }
}

}  // namespace

void load_polyline(const ads_name entity, const resbuf* list, std::int32_t index) {
    if (entity_index_ok(kIndexSite, index) != 1) return;
    EntityRecord& record = *entity_record(index);
    PolylineData data;
    if (entity_kind(index) == EntityKind::LWPOLYLINE)
        collect_lwpolyline(entity, list, index, data);
    else
        collect_polyline(entity, list, index, data);
    if (data.off_plane > 0 && data.in_plane == 0) {
        count_off_plane_object();
        set_entity_kind(index, EntityKind::EMPTY);
        return;
    }
    if (data.points.empty()) return;
    if (point_in_ucs_plane(data.points.back()) == 0) {
        set_entity_kind(index, EntityKind::EMPTY);
        return;
    }
    const bool closed = data.closed();
    ObjectRef object{};
    switch (polyline_shape(data)) {
        case PolylineShape::CURVE_FIT: object = fitted_curve(index, closed, data, true); break;
        case PolylineShape::FITTED: object = fitted_curve(index, closed, data, false); break;
        case PolylineShape::SEGMENTS:
            // The segments' readers may grow the table: record is not used after this.
            record.dimension_plane =
                find_plane_through_line_marking(make_axis(data.points.front(), vec_normalize(data.extrusion)));
            set_entity_colour(index, data.colour);
            object = make_segments(index, closed, data);
            break;
    }
    finish_object(index, object, data);
    set_entity_colour(index, data.colour);
}

void reset_off_plane_vertex_count() { g_off_plane_vertices = 0; }

std::int32_t off_plane_vertex_count() { return g_off_plane_vertices; }

}  // namespace kv
