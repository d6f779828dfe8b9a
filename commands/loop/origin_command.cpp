// The KVORIG handler.
#include "commands/loop/origin_command.h"

#include <string_view>

#include "ads.h"
#include "commands/flags/command_layer_state.h"
#include "commands/loop/pick_loop.h"
#include "commands/session/command_setup.h"
#include "drawing/origin/part_origin.h"
#include "foundation/editing/editing_bracket.h"
#include "foundation/graphics/temporary_graphics.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/host_layer/entity_helpers.h"
#include "foundation/host_layer/layers.h"
#include "foundation/messages/messages.h"
#include "foundation/runtime/host_release.h"
#include "foundation/settings/settings.h"
#include "host/include/ads_entities.h"
#include "model/load_services.h"
#include "model/value_records.h"

namespace kv {
namespace {

constexpr std::int32_t kLayerWalkSite = 1301;
constexpr int kAllLayersLocked = 5;
constexpr int kOriginPrompt = 3;
// The clean-up of the pick loop as KVORIG ends it.
constexpr std::int32_t kOriginLoopEnd = 4;

// An unlocked layer of the drawing that outlasts the command. The sentinel
// layer the editing bracket made for this command does not count: the undo
// at the end of the command removes it, and an origin put on it with it.
bool lasting_layer_unlocked() {
    const bool own_sentinel = edit_bracket_state().sentinel_created != 0;
    for (resbuf* record = ads_tblnext("LAYER", 1); record != nullptr; record = ads_tblnext("LAYER", 0)) {
        ADS_tools_objget(kLayerWalkSite, record);
        const char* name = nullptr;
        for (const resbuf* rb = record; rb != nullptr; rb = rb->rbnext) {
            if (rb->restype == 2) name = rb->resval.rstring;
        }
        const bool sentinel = own_sentinel && name != nullptr && std::string_view(name) == kSentinelLayer;
        const bool usable = name != nullptr && !sentinel && record_is_locked(record) == 0;
        ADS_tools_relrb(kLayerWalkSite, &record);
        if (usable) return true;
    }
    return false;
}

// The points the user gives; true when the last answer left a new origin.
bool read_new_origin(CommandLayerState& state) {
    const Vec3 saved = part_origin_position();
    state.picked_origin = saved;
    state.drawing_changed = 0;
    value_record_state().display_kind = DISPLAY_MODEL;
    redraw_overlay();
    print_message(kOriginPrompt, 0);
    const bool one_pick = settings_state().kvorig_flags == 1;
    bool picked = false;
    for (;;) {
        Vec3 point = state.picked_origin;
        const int status = get_point_ucs(&point);
        if (status == RTNORM) {
            state.picked_origin = point;
            make_part_origin_block(point);
            picked = true;
            redraw_overlay();
            if (one_pick) return true;
            continue;
        }
        if (status == RTNONE) return picked;
        // Cancelled: the origin goes back where it was.
        state.picked_origin = saved;
        if (picked) make_part_origin_block(saved);
        return false;
    }
}

}  // namespace

int cmd_kvorig() {
    print_version_banner(1);
    if (command_setup() != 1) return RTNORM;
    CommandLayerState& state = command_layer_state();
    bool picked = false;
    if (!lasting_layer_unlocked() || use_unlocked_layer(nullptr) == 0) {
        print_message(kAllLayersLocked, 1);
    } else {
        picked = read_new_origin(state);
    }
    end_pick_loop(kOriginLoopEnd);
    state.origin_picked = picked ? 1 : 0;
    return RTNORM;
}

}  // namespace kv
