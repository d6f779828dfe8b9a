// The line reader: the group walk, the mode test of the load's passes, the
// UCS plane test and the LINE object with its record.
#include "drawing/readers/line_reader.h"

#include "drawing/readers/entity_groups.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/host_layer/ucs_frame.h"
#include "model/entity_table.h"
#include "model/load_services.h"
#include "model/object_registry.h"
#include "model/objects/line_objects.h"

namespace kv {
namespace {

constexpr std::int32_t kReadSite = 5501;

LineLoaderState g_state;
OriginSegmentSink g_origin_sink = nullptr;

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
            if (g_origin_sink != nullptr &&
                distance_from_line(part_origin_position(), start, direction) <= geometry_tolerances().lo_length)
                g_origin_sink(start, direction);
            return false;
    }
    return false;
}

void drop(EntityRecord& record) { record.kind = KIND_EMPTY; }

}  // namespace

LineLoaderState& line_loader_state() { return g_state; }

void set_origin_segment_sink(OriginSegmentSink sink) { g_origin_sink = sink; }

void load_line(const resbuf* list, std::int32_t index) {
    if (g_state.reset_pending) {
        g_state.open_mark = 0;
        g_state.open_mark_arc = ObjectRef{};
        g_state.reset_pending = 0;
    }
    if (!entity_index_ok(kReadSite, index)) return;
    EntityRecord& record = *entity_record(index);
    const bool infinite = record.kind == KIND_X_LINE || record.kind == KIND_RAY_LINE;

    std::optional<Vec3> start;
    std::optional<Vec3> second;  // the end of a LINE, the direction of the others
    CommonGroups common;
    const bool usable = walk_entity_groups(kReadSite, index, list, common, [&](const resbuf& item) {
        if (item.restype != 10 && item.restype != 11) return true;
        const auto point = group_point(item);
        (item.restype == 10 ? start : second) = point;
        return point.has_value();
    });
    if (!usable || !start || !second) return drop(record);

    const Vec3 direction = infinite ? *second : vec_sub(*second, *start);
    const Vec3 end = infinite ? vec_add(*start, direction) : *second;
    if (!passes_mode(*start, direction)) return drop(record);
    const int start_in = point_in_ucs_plane(*start);
    const int end_in = point_in_ucs_plane(end);
    if (!start_in || !end_in) return drop(record);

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

void reset_line_loader_state() { g_state = LineLoaderState{}; }

}  // namespace kv
