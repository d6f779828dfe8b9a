// The KVLIST handler and its lister; the KVORDER handler and its worker.
#include "commands/selection/selection_commands.h"

#include <array>
#include <cstdio>
#include <string>

#include "ads.h"
#include "commands/flags/command_layer_state.h"
#include "commands/selection/selection.h"
#include "commands/text/command_names.h"
#include "drawing/selection/drawing_selection.h"
#include "foundation/core/console_output.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/host_layer/entity_helpers.h"
#include "foundation/host_layer/layers.h"
#include "foundation/messages/messages.h"
#include "foundation/runtime/break_gates.h"
#include "host/include/ads_command.h"
#include "host/include/ads_select.h"

namespace kv {
namespace {

std::string position_text(std::int32_t i, std::int32_t count) {
    char text[64];
    std::snprintf(text, sizeof text, "%d of %d Enter for next or <Esc>", static_cast<int>(i), static_cast<int>(count));
    return text;
}

// The selection of a command whose work runs at its end.
int take_selection_for(std::int32_t CommandLayerState::*pending) {
    command_layer_state().*pending = 1;
    load_command_names();
    free_selection();
    if (take_implied_selection() == 0) {
        select_drawing_objects(0);
        report_other_space();
    }
    return RTNORM;
}

constexpr std::int32_t kOrderListSite = 98;
constexpr int kOrderReport = 150;

// The kinds whose entities KVORDER moves to the end of the database.
bool reordered_kind(std::int32_t kind) {
    static constexpr std::array<EntityKind, 9> kKinds = {
        EntityKind::DIMENSION, EntityKind::ARC,    EntityKind::CIRCLE,   EntityKind::LINE,      EntityKind::POLYLINE,
        EntityKind::ELLIPSE,   EntityKind::X_LINE, EntityKind::RAY_LINE, EntityKind::LWPOLYLINE};
    for (const EntityKind k : kKinds) {
        if (static_cast<std::int32_t>(k) == kind) return true;
    }
    return false;
}

// The kind of the entity by the type name of its list; 0 when it cannot be
// read.
std::int32_t listed_kind(const ads_name entity) {
    resbuf* list = ADS_tools_entget(kOrderListSite, 0, entity);
    std::int32_t kind = 0;
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
        if (rb->restype == 0) {
            if (rb->resval.rstring != nullptr) kind = entity_kind_code(rb->resval.rstring);
            break;
        }
    }
    ADS_tools_relrb(kOrderListSite, &list);
    return kind;
}

}  // namespace

int cmd_kvorder() { return take_selection_for(&CommandLayerState::kvorder_pending); }

int cmd_kvref() { return take_selection_for(&CommandLayerState::kvref_pending); }
int cmd_kvunref() { return take_selection_for(&CommandLayerState::kvunref_pending); }
int cmd_kvprop() { return take_selection_for(&CommandLayerState::kvprop_pending); }
int cmd_kvunprop() { return take_selection_for(&CommandLayerState::kvunprop_pending); }

int cmd_kvlist() {
    CommandLayerState& state = command_layer_state();
    state.kvlist_pending = 1;
    load_command_names();
    free_selection();
    if (take_implied_selection() == 0) {
        select_drawing_objects(0);
        report_other_space();
    }
    kvlist_worker(selection().count);
    // KVLIST is a utility command: no end-of-command step clears its flag.
    state.kvlist_pending = 0;
    return RTNORM;
}

std::int32_t kvlist_worker(std::int32_t count) {
    print_text(position_text(1, count) + "\n");
    std::int32_t listed = 0;
    for (std::int32_t i = 1; i <= count; ++i) {
        ads_name entity;
        selection_name(i, entity);
        ADS_tools_printdxf_list(entity);
        ++listed;
        // The prompt names the entity that Enter lists next.
        if (i < count && get_string_input(position_text(i + 1, count)) != RTNORM) break;
    }
    clear_break_latch();
    return listed;
}

int kvorder_worker(std::int32_t count, const EntityName* names) {
    ads_name set = {0, 0};
    std::int32_t copied = 0;
    for (std::int32_t i = 0; i < count && names != nullptr; ++i) {
        const ads_name entity = {names[i].words[0], names[i].words[1]};
        if (reordered_kind(listed_kind(entity))) ADS_tools_ssadd(entity, set, &copied);
    }
    if (copied > 0) {
        // A copy onto itself is the newest object of the drawing; the
        // original then goes.
        const ads_point here = {0.0, 0.0, 0.0};
        ads_command(RTSTR, "_.COPY", RTPICKS, set, RTSTR, "", RT3DPOINT, here, RT3DPOINT, here, RTNONE);
        ads_command(RTSTR, "_.ERASE", RTPICKS, set, RTSTR, "", RTNONE);
        ads_ssfree(set);
    }
    std::string report;
    get_message(kOrderReport, report);
    format_message_int(0, count, report);
    format_message_int(0, copied, report);
    print_text(report + "\n");
    return copied;
}

}  // namespace kv
