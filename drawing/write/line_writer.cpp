// The line writer: the value to write (saved while undo stepping, current
// otherwise), the erasure of a vanished line in the final write, and the
// point groups written in place.
#include "drawing/write/line_writer.h"

#include "drawing/readers/line_reader.h"
#include "drawing/write/entity_list.h"
#include "drawing/write/write_state.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/host_layer/entity_helpers.h"
#include "foundation/host_layer/host_layer_services.h"
#include "foundation/runtime/host_release.h"
#include "host/include/ads_entities.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/object_registry.h"
#include "model/value_tables.h"

namespace kv {
namespace {

// Carries line values from the model into the drawing. write_line fetches the entity's list,
// chooses the value, edits groups 8, 10 and 11 in place and hands the list back, so the other
// groups go back as fetched. make_line_entity builds a new list instead, then registers the entity
// and passes it through the line reader, which fills its record.
constexpr std::int32_t kListSite = 93;
constexpr std::int32_t kModifySite = 81;
constexpr std::int32_t kEraseSite = 7;
constexpr std::int32_t kWalkSite = 5514;
constexpr std::int32_t kIndexSite = 5501;
constexpr std::int32_t kMadeSite = 94;
constexpr std::int32_t kMadeReadSite = 95;

LineValue value_to_write(ObjectRef line) {
    if (writer_services().restore_saved_pass() == 1) {
        LineValue saved{};
        // Without a saved value for this line the pass falls through to the evaluated one.
        if (get_saved_line(&line, &saved) == 1) return saved;
    }
    return eval_line(line);
}

}  // namespace

int write_line(ObjectRef line) {
    EntityName name{};
    if (get_object_bit0(line) == 1 || object_entity_name(line, &name) != 1) return 0;
    const std::int32_t index = object_entity_index(line);
    const int bounds = get_object_bit10(line);
    // The extended data serves collect_handle_refs below; the walk stops at the -3 item and leaves
    // it unedited.
    const int with_xdata = release_number() >= 13 && bounds == 1 ? 1 : 0;
    EntityList list(kListSite, with_xdata, name.words);
    // An entity already erased (or gone) gives no list and is left alone, so
    // that a second write never brings it back.
    if (!list) return 0;
    const LineValue value = value_to_write(line);
    if (host_layer_command_services().final_write_back_active() == 1) {
        if (bounds == 1) collect_handle_refs(list.head());
        // Tested only in the final write, after the handle references were collected from the
        // list; at other times a line this short is still written.
        if (vec_length(value.direction) <= geometry_tolerances().lo_length) {
            ADS_tools_entdel(kEraseSite, bounds, name.words);
            return 0;
        }
    }
    const EntityRecord* record = entity_index_ok(kIndexSite, index) == 1 ? entity_record(index) : nullptr;
    const bool infinite =
        record != nullptr && (record->kind == EntityKind::X_LINE || record->kind == EntityKind::RAY_LINE);
    const Vec3 end = vec_add(value.point, value.direction);
    bool rewritten = false;
    bool changed = false;
    walk_own_groups(list.head(), kWalkSite, [&](resbuf& item) {
        switch (item.restype) {
            // The setter stands left of the || so that it runs even when changed is already true;
            // swapped, short-circuiting would leave later groups unwritten.
            case 8: changed = set_group_layer(1, index, item) || changed; break;
            case 10:
                changed = set_group_point(item, value.point) || changed;
                rewritten = true;
                break;
            case 11:
                // Group 11 is an end point for a LINE but a unit direction for an XLINE or RAY:
                // point (2,0,0) with direction (3,4,0) gives (5,4,0) or (0.6,0.8,0).
                changed = set_group_point(item, infinite ? vec_normalize(value.direction) : end) || changed;
                rewritten = true;
                break;
            default: break;
        }
    });
    // A layer change alone does not count: without a group 10 or 11 nothing is handed back.
    if (!rewritten) return 0;
    if (leave_as_it_stands(changed)) return 1;
    list.hand_back(kModifySite);
    return 1;
}

std::int32_t make_line_entity(Vec3 point, Vec3 direction) {
    // The negated test also refuses a length that is not a number.
    if (!(vec_length(direction) > 0.0)) return 0;
    const Vec3 end = vec_add(point, direction);
    const ads_point a{point.x, point.y, point.z};
    const ads_point b{end.x, end.y, end.z};
    resbuf* made = ads_buildlist(RTDXF0, "LINE", 8, "MYLAYER", 10, a, 11, b, 0);
    // ads_buildlist does not go through the counted wrapper, so the list is counted here under the
    // site that releases it.
    ADS_tools_count(kMadeSite, made != nullptr ? 1 : 0);
    if (made == nullptr) return 0;
    std::int32_t index = 0;
    ads_name entity = {0, 0};
    if (ads_entmake(made) == RTNORM && ads_entlast(entity) == RTNORM) {
        ADS_tools_entupd(entity);
        index = add_entity(EntityName{{entity[0], entity[1]}});
        // When this check or the fetch fails, the index is still returned although load_line never
        // ran, so callers must check the record, as segment_object does.
        if (entity_index_ok(kIndexSite, index) == 1) {
            EntityList list(kMadeReadSite, 0, entity);
            if (list) {
                set_entity_kind(index, EntityKind::LINE);
                load_line(list.head(), index);
            }
        }
    }
    ADS_tools_relrb(kMadeSite, &made);
    return index;
}

}  // namespace kv
