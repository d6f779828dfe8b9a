// Origin-line planes: a line's side plane that an earlier step put through
// one of the line's own end points (keeping its normal) is put through both
// end points instead, so that it turns with the line.
#include "drawing/origin/origin_line_planes.h"

#include "foundation/runtime/break_gates.h"
#include "model/entity_table.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/objects/plane_objects.h"

namespace kv {

namespace {

constexpr SiteId kOriginLineGate = 5516;
constexpr std::int32_t kCentreLineClass = 2;

// The end member defined through a point with its normal kept, or null.
ObjectRef through_point_side_plane(ObjectRef line) {
    ObjectRef a, b;
    get_end_members(line, &a, &b);
    if (a.serial > 0 && object_construction(a) == PLANE_THROUGH_POINT) return a;
    if (b.serial > 0 && object_construction(b) == PLANE_THROUGH_POINT) return b;
    return ObjectRef{};
}

bool redefine_through_end_points(ObjectRef line) {
    const ObjectRef side = through_point_side_plane(line);
    if (object_type(side) != ModelType::PLANE) return false;
    ObjectRef start, end;
    if (line_defining_members(line, &start, &end) == 0 || start.serial < 1 || end.serial < 1) return false;
    const ObjectRef through = get_member(1, side);
    if (through.serial != start.serial && through.serial != end.serial) return false;
    define_two_point_plane(side, start, end);
    return true;
}

}  // namespace

std::int32_t constrain_origin_lines() {
    std::int32_t count = 0;
    const std::int32_t records = entity_count();
    for (std::int32_t i = 1; i <= records; ++i) {
        if (check_loop_break(kOriginLineGate) != 0) break;
        const EntityRecord* record = entity_record(i);
        if (record == nullptr || entity_kind(i) != EntityKind::LINE) continue;
        if (entity_linetype_class(i) == kCentreLineClass) continue;
        if (redefine_through_end_points(record->object)) ++count;
    }
    return count;
}

}  // namespace kv
