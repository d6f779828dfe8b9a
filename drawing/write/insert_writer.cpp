// The insert writer: an insert is never rebuilt, it is moved with the MOVE
// command from where it was last written to its anchor's position, and its
// insertion point and rotation are set to the model's values.
#include "drawing/write/insert_writer.h"

#include "drawing/colours/colour_feedback.h"
#include "drawing/write/entity_list.h"
#include "foundation/host_access/coordinates.h"
#include "foundation/host_access/system_variables.h"
#include "foundation/host_layer/host_layer_services.h"
#include "host/include/ads.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/object_registry.h"
#include "model/objects/curves_objects.h"
#include "model/value_tables.h"

namespace kv {
namespace {

constexpr std::int32_t kReadSite = 59;
constexpr std::int32_t kModifySite = -43;
constexpr std::int32_t kSlotSite = 5403;

void send_move(const ads_name entity, Vec3 from, Vec3 to) {
    ads_name set{0, 0};
    if (ads_ssadd(entity, nullptr, set) != RTNORM) return;
    ads_point a;
    ads_point b;
    point_to_ads(from, a);
    point_to_ads(to, b);
    ads_command(RTSTR, "_.MOVE", RTPICKS, set, RTSTR, "", RT3DPOINT, a, RT3DPOINT, b, RTNONE);
    ads_ssfree(set);
}

}  // namespace

Vec3 insert_written_position(ObjectRef object) {
    const std::int32_t index = object_entity_index(object);
    if (entity_index_ok(kSlotSite, index) != 1) return Vec3{};
    const EntityRecord* record = entity_record(index);
    if (record == nullptr || record->point_block == nullptr) return Vec3{};
    return record->point_block[1];
}

int set_insert_written_position(ObjectRef object, Vec3 point) {
    const std::int32_t index = object_entity_index(object);
    if (entity_index_ok(kSlotSite, index) != 1) return 0;
    set_entity_point(index, 1, point);
    return 1;
}

int move_insert(ObjectRef object) {
    const std::int32_t index = object_entity_index(object);
    EntityName name{};
    if (get_object_bit0(object) == 1 || object_entity_name(object, &name) != 1) return 0;
    double turned = 0.0;
    curves_frame(object, &turned);
    EntityList list(kReadSite, 0, name.words);
    if (!list) return 0;
    const EntityRecord* record = entity_record(index);
    const double rotation = record != nullptr ? record->size : 0.0;  // the rotation as read
    ObjectRef anchor = first_parent(object);
    // Without an anchor point the chain has no position of its own: the
    // insert stays where it is rather than going to the origin.
    const bool anchored = object_type(anchor) == ModelType::POINT;
    Vec3 target{};
    Vec3 start{};
    bool rewritten = false;
    bool moved = false;
    bool first_point = true;
    for (resbuf* item = list.head(); item != nullptr && item->restype != -3; item = item->rbnext) {
        switch (item->restype) {
            case 8:
                set_color_layer_in_list(1, index, &item->resval.rstring);
                rewritten = true;
                break;
            case 10:
                if (!first_point) break;
                first_point = false;
                if (!anchored) break;
                target = eval_point(anchor);
                if (get_saved_point(&anchor, &start) != 1) start = target;
                // The insertion point is kept in the insert's own system.
                set_group_point(*item, world_point_to_entity(name.words, target).value_or(target));
                rewritten = true;
                moved = true;
                break;
            case 50:
                item->resval.rreal = (rotation + turned) * kRadiansPerDegree;
                rewritten = true;
                break;
            default: break;
        }
    }
    if (!rewritten) return 0;
    const int osmode = ADS_tools_getvar_int("OSMODE");
    ADS_tools_setvar_int("OSMODE", 0);
    if (moved) {
        if (host_layer_command_services().final_write_back_active() != 1) start = insert_written_position(object);
        set_insert_written_position(object, target);
        send_move(name.words, start, target);
    }
    list.hand_back(kModifySite);
    ADS_tools_setvar_int("OSMODE", osmode);
    return 1;
}

}  // namespace kv
