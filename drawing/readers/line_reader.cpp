// The line reader: the group walk, the mode test of the load's passes, the
// UCS plane test, the lines of a centre mark gathered into one record, and
// the LINE object with its record.
#include "drawing/readers/line_reader.h"

#include <cmath>
#include <unordered_map>

#include "drawing/origin_lines/origin_lines.h"
#include "drawing/readers/entity_groups.h"
#include "foundation/geometry/box_grid.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/host_layer/ucs_frame.h"
#include "foundation/runtime/break_gates.h"
#include "model/entity_table.h"
#include "model/load_services.h"
#include "model/object_registry.h"
#include "model/objects/line_objects.h"
#include "model/objects/point_objects.h"
#include "model/value_tables.h"

namespace kv {
namespace {

constexpr std::int32_t kReadSite = 5501;
constexpr std::int32_t kMarkSite = 5502;

LineLoaderState g_state;

int zero_components(Vec3 d) { return (d.x == 0.0) + (d.y == 0.0) + (d.z == 0.0); }

double distance_from_line(Vec3 p, Vec3 start, Vec3 direction) {
    const double length = vec_length(direction);
    const Vec3 offset = vec_sub(p, start);
    if (length == 0.0) return vec_length(offset);
    return vec_length(vec_cross(offset, direction)) / length;
}

// False when the line is dropped by the pass the load runs.
bool passes_mode(Vec3 start, Vec3 direction) {
    switch (g_state.mode) {
        case LineLoadMode::ALL_LINES: return true;
        case LineLoadMode::AXIS_LINES: return zero_components(direction) >= 2;
        case LineLoadMode::OTHER_LINES: return zero_components(direction) < 2;
        case LineLoadMode::ORIGIN_LINES:
            if (distance_from_line(part_origin_position(), start, direction) <= geometry_tolerances().lo_length)
                add_line_segment(start, direction);
            return false;
    }
    return false;
}

void drop(std::int32_t index) { set_entity_kind(index, EntityKind::EMPTY); }

double lo_tol() { return geometry_tolerances().lo_length; }

// The open centre mark, when it is one that still takes lines.
EntityRecord* open_mark() {
    if (!entity_index_ok(kMarkSite, g_state.open_mark)) return nullptr;
    EntityRecord* mark = entity_record(g_state.open_mark);
    return (mark->kind == EntityKind::CENTRE_MARK && mark->vertices.vertex_count >= 1) ? mark : nullptr;
}

void close_mark() {
    g_state.open_mark = 0;
    g_state.open_mark_arc = ObjectRef{};
}

// The centres of the arcs and circles read so far, by grid cell, so that a
// line finds the arc at its midpoint without walking every record before
// it. Records are only ever added at the end of the table or dropped from
// it, so the index takes in the records after the last it saw; a table
// that shrank below that, or another tolerance, starts it again.
struct CentreIndex {
    double reach = 0.0;
    std::int32_t seen = 0;
    BoxGrid grid{1.0};
    std::unordered_map<std::int32_t, std::int32_t> serials;  // of the records filed
};
CentreIndex g_centres;

Vec3 low_corner(Vec3 p, double g) { return {p.x - g, p.y - g, p.z - g}; }
Vec3 high_corner(Vec3 p, double g) { return {p.x + g, p.y + g, p.z + g}; }

void clear_centre_index() { g_centres = CentreIndex{}; }

// The centre of the record's arc or circle, when it is one.
bool record_centre(std::int32_t i, Vec3* centre) {
    const EntityRecord& r = *entity_record(i);
    if (entity_kind(i) != EntityKind::ARC && entity_kind(i) != EntityKind::CIRCLE) return false;
    ObjectRef object = r.object;
    ArcRecord arc;
    if (object.serial == 0 || !get_arc(&object, &arc)) return false;
    *centre = arc.centre;
    return true;
}

// Takes in the records before index; false when a user break stopped it.
bool index_centres_before(std::int32_t index) {
    const double reach = lo_tol() > 0.0 ? lo_tol() : 1e-12;
    if (g_centres.reach != reach || entity_count() < g_centres.seen) {
        clear_centre_index();
        g_centres.reach = reach;
        // A tolerance that is no finite number never becomes the cell: the
        // boxes it grows are kept apart by the grid, and every centre is
        // compared.
        g_centres.grid = BoxGrid(std::isfinite(4.0 * reach) ? 4.0 * reach : 1.0);
    }
    for (std::int32_t i = g_centres.seen + 1; i < index; ++i) {
        if (check_loop_break(kMarkSite)) return false;
        Vec3 centre;
        if (record_centre(i, &centre)) {
            g_centres.grid.insert(i, low_corner(centre, reach), high_corner(centre, reach));
            g_centres.serials[i] = entity_record(i)->object.serial;
        }
        g_centres.seen = i;
    }
    return true;
}

// The object of the first arc or circle read before the line whose centre
// is the point; null when there is none or the search was broken off.
ObjectRef arc_centred_at(Vec3 centre, std::int32_t index) {
    if (!index_centres_before(index)) return ObjectRef{};
    const double reach = g_centres.reach;
    for (const std::int32_t i : g_centres.grid.near(0, low_corner(centre, reach), high_corner(centre, reach))) {
        if (i >= index) break;
        Vec3 now;
        // A record dropped and taken again since is no longer the one filed.
        if (record_centre(i, &now) && entity_record(i)->object.serial == g_centres.serials[i] &&
            points_equal_tol(now, centre, lo_tol()))
            return entity_record(i)->object;
    }
    return ObjectRef{};
}

// The record read just before this one: a refused or absorbed record is
// dropped by the load, so it never stands between.
std::int32_t previous_record(std::int32_t index) {
    for (std::int32_t i = index - 1; i >= 1; --i)
        if (entity_kind(i) != EntityKind::EMPTY) return i;
    return 0;
}

// A centre line of the mark read just before: one end at the length of the
// mark's first line from its centre, through the centre, and once the mark
// has three lines as long as its third.
bool continues_previous_mark(std::int32_t index, Vec3 start, Vec3 end, Vec3 direction, Vec3* centre) {
    const std::int32_t before = previous_record(index);
    if (before < 1) return false;
    const EntityRecord& mark = *entity_record(before);
    if (entity_kind(before) != EntityKind::CENTRE_MARK || mark.vertices.vertex_count < 1) return false;
    const Vec3 near = mark.vertices.vertex_points[0];
    const Vec3 far = mark.vertices.vertex_points_2[0];
    const double d0 = point_distance(near, far);
    const Vec3 c = midpoint(near, far);
    const bool end_at_d0 =
        std::fabs(point_distance(c, start) - d0) <= lo_tol() || std::fabs(point_distance(c, end) - d0) <= lo_tol();
    if (!end_at_d0 || point_line_distance(c, start, direction) > lo_tol()) return false;
    if (mark.vertices.vertex_count > 2) {
        const double third = point_distance(mark.vertices.vertex_points[2], mark.vertices.vertex_points_2[2]);
        if (std::fabs(vec_length(direction) - third) > lo_tol()) return false;
    }
    g_state.open_mark = before;
    *centre = c;
    return true;
}

// Whether the line is part of a centre mark, and the mark's centre.
bool in_centre_mark(std::int32_t index, Vec3 start, Vec3 end, Vec3 direction, Vec3* centre) {
    *centre = midpoint(start, end);
    const ObjectRef hit = arc_centred_at(*centre, index);
    if (hit.serial != 0) {
        if (open_mark() != nullptr && g_state.open_mark_arc.serial != hit.serial) g_state.open_mark = 0;
        g_state.open_mark_arc = hit;
        return true;
    }
    return continues_previous_mark(index, start, end, direction, centre);
}

// The line joins the open mark, near end first, and its own record goes;
// without an open mark it starts one on the POINT at the centre.
void take_into_mark(std::int32_t index, Vec3 start, Vec3 end, Vec3 centre) {
    EntityRecord& record = *entity_record(index);
    if (open_mark() != nullptr) {
        const bool start_nearer = point_distance(start, centre) <= point_distance(end, centre);
        append_entity_vertex(g_state.open_mark, start_nearer ? start : end, start_nearer ? end : start,
                             record.entity_name);
        close_mark();
        drop(index);
        return;
    }
    set_entity_kind(index, EntityKind::CENTRE_MARK);
    ObjectRef point = find_point_near_marking(centre);
    if (point.serial == 0) point = create_point(current_model(), centre);
    attach_model_object(index, point);
    append_entity_vertex(index, start, end, record.entity_name);
    g_state.open_mark = index;
}

}  // namespace

LineLoaderState& line_loader_state() { return g_state; }

void load_line(const resbuf* list, std::int32_t index) {
    if (g_state.reset_pending) {
        g_state.open_mark = 0;
        g_state.open_mark_arc = ObjectRef{};
        g_state.reset_pending = 0;
        clear_centre_index();
    }
    if (!entity_index_ok(kReadSite, index)) return;
    const bool infinite = entity_kind(index) == EntityKind::X_LINE || entity_kind(index) == EntityKind::RAY_LINE;

    std::optional<Vec3> start;
    std::optional<Vec3> second;  // the end of a LINE, the direction of the others
    CommonGroups common;
    const bool usable = walk_entity_groups(kReadSite, index, list, common, [&](const resbuf& item) {
        if (item.restype != 10 && item.restype != 11) return true;
        const auto point = group_point(item);
        (item.restype == 10 ? start : second) = point;
        return point.has_value();
    });
    if (!usable || !start || !second) return drop(index);

    const Vec3 direction = infinite ? *second : vec_sub(*second, *start);
    const Vec3 end = infinite ? vec_add(*start, direction) : *second;
    if (!passes_mode(*start, direction)) return drop(index);
    const int start_in = point_in_ucs_plane(*start);
    const int end_in = point_in_ucs_plane(end);
    if (!start_in || !end_in) return drop(index);

    Vec3 centre;
    if (!infinite && in_centre_mark(index, *start, end, direction, &centre))
        return take_into_mark(index, *start, end, centre);

    const ObjectRef line = create_line(current_model(), LineValue{*start, direction});
    CommonGroups flags = common;
    if (infinite) flags.bounds_data = 0;
    set_object_record_flags(index, line, flags);
    if (!infinite) {
        set_entity_point(index, 1, *start);
        set_entity_point(index, 2, end);
    }
    attach_model_object(index, line);
    set_entity_colour(index, common.colour);
    g_state.open_mark = 0;
}

void reset_line_loader() { g_state.reset_pending = 1; }

void reset_line_loader_state() {
    g_state = LineLoaderState{};
    clear_centre_index();
}

}  // namespace kv
