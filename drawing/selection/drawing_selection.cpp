// The selection prompt, the explode of a lone insert and the readers of an
// insert's kind, block name and insertion point.
#include "drawing/selection/drawing_selection.h"

#include <cstring>

#include "ads.h"
#include "foundation/editing/editing_bracket.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/host_layer/pending_selection.h"
#include "foundation/messages/messages.h"
#include "foundation/runtime/options_timing.h"
#include "foundation/text/symbol_names.h"

namespace kv {
namespace {

constexpr SiteId kKindListSite = 121;
constexpr SiteId kKindXdataListSite = 122;
constexpr SiteId kBlockNameListSite = 123;
constexpr SiteId kInsertPointListSite = 124;
constexpr int kExplodeOption = 45;

BlockSelection g_block;

DrawingSelectionServices& services_storage() {
    static DrawingSelectionServices services;
    return services;
}

const resbuf* find_group(const resbuf* list, short code) {
    for (; list != nullptr; list = list->rbnext) {
        if (list->restype == code) return list;
    }
    return nullptr;
}

// The prompt of the selection: message 2 for an editing command, else the
// pending selection command's, else message 1 without a guide pop-up.
std::string selection_prompt(std::int32_t mode) {
    std::string text;
    if (mode == 1) {
        get_message(2, text);
        return text;
    }
    const int id = drawing_selection_services().selection_prompt_id();
    if (id > 0) {
        get_message(id, text);
        return text;
    }
    return message_text(1);
}

// Asks until the user selects or cancels; the host answers a cancel at the
// end of its input, and the other answers are retried a bounded number of
// times. 1 with the set filled, else 0.
int ask_for_selection(std::int32_t mode, ads_name set) {
    const std::string prompt = selection_prompt(mode);
    for (int attempt = 0; attempt <= kSelectionPromptRetries; ++attempt) {
        ads_prompt(prompt.c_str());
        const int status = ads_ssget(nullptr, nullptr, nullptr, nullptr, set);
        if (status == RTNORM) return 1;
        if (status == RTCAN || status == RTERROR) return 0;
    }
    return 0;
}

void keep_parts(const ads_name set) {
    g_block.parts.clear();
    std::int32_t length = 0;
    if (ads_sslength(set, &length) != RTNORM) return;
    for (std::int32_t i = 0; i < length; ++i) {
        ads_name part = {0, 0};
        if (ads_ssname(set, i, part) != RTNORM) break;
        g_block.parts.push_back(EntityName{{part[0], part[1]}});
    }
}

void erase_entity(const ads_name entity) {
    ads_name set = {0, 0};
    if (ads_ssadd(entity, nullptr, set) != RTNORM) return;
    ads_command(RTSTR, "_.ERASE", RTPICKS, set, RTSTR, "", RTNONE);
    ads_ssfree(set);
}

// Replaces the selected insert by its exploded parts: the copy and the
// explode go before the new undo mark and the erase of the insert after it,
// so that undoing to the mark brings the insert back and leaves the parts.
// The set then holds the parts when the host gave them as the previous set.
void explode_lone_insert(const ads_name insert, ads_name set) {
    g_block.active = 1;
    add_to_counter(kExplodeOption, 1);
    g_block.insert[0] = insert[0];
    g_block.insert[1] = insert[1];
    get_insert_point(insert, &g_block.base_point);
    drawing_selection_services().set_block_pending(1);
    edit_bracket(2);
    const double origin[3] = {0.0, 0.0, 0.0};
    ads_command(RTSTR, "_.COPY", RTPICKS, set, RTSTR, "", RT3DPOINT, origin, RT3DPOINT, origin, RTNONE);
    ads_ssfree(set);
    ads_name copy = {0, 0};
    ads_name copy_set = {0, 0};
    if (ads_entlast(copy) == RTNORM && ads_ssadd(copy, nullptr, copy_set) == RTNORM) {
        ads_command(RTSTR, "_.EXPLODE", RTPICKS, copy_set, RTNONE);
        ads_ssfree(copy_set);
    }
    select_previous();
    PendingSelection& pending = pending_selection();
    pending.implied_selection_enabled = 0;
    edit_bracket(1);
    pending.implied_selection_enabled = 1;
    erase_entity(insert);
    set[0] = 0;
    set[1] = 0;
    if (take_pending_selection(set)) keep_parts(set);
}

// 1 when the lone entity of the set is an insert to take apart: no hatch,
// option 45 on, and a block name the host's commands take.
int lone_insert_to_explode(const ads_name set, std::int32_t length, ads_name insert) {
    if (length != 1 || option_enabled(kExplodeOption) == 0) return 0;
    if (ads_ssname(set, 0, insert) != RTNORM) return 0;
    if (selected_entity_kind(insert) != code_of(EntityKind::INSERT)) return 0;
    std::string name;
    if (get_block_name(insert, name) == 0 || name.empty() || name.size() > kSymbolNameLimit) return 0;
    g_block.name = name;
    return 1;
}

}  // namespace

DrawingSelectionServices& drawing_selection_services() { return services_storage(); }

BlockSelection& block_selection() { return g_block; }

int select_drawing_objects(std::int32_t mode) {
    g_block.name = " ";
    drawing_selection_services().clear_pick_highlights();
    ads_name set = {0, 0};
    const int result = take_pending_selection(set) ? 1 : ask_for_selection(mode, set);
    if (result != 1) return 0;
    std::int32_t length = 0;
    if (ads_sslength(set, &length) != RTNORM || length <= 0) {
        ads_ssfree(set);
        return 0;
    }
    ads_name insert = {0, 0};
    if (lone_insert_to_explode(set, length, insert) == 1) {
        explode_lone_insert(insert, set);
        if (set[0] == 0 && set[1] == 0) return result;
    }
    ads_name entity = {0, 0};
    for (std::int32_t i = 0; ads_ssname(set, i, entity) == RTNORM; ++i) {
        drawing_selection_services().add_selected_entity(entity);
    }
    ads_ssfree(set);
    return result;
}

std::int32_t selected_entity_kind(const ads_name entity) {
    resbuf* list = ADS_tools_entget(kKindListSite, 0, entity);
    if (list == nullptr) return -1;
    const resbuf* type = find_group(list, 0);
    const std::int32_t kind = type != nullptr && type->resval.rstring != nullptr
                                  ? drawing_selection_services().entity_kind_code(type->resval.rstring)
                                  : 0;
    ADS_tools_relrb(kKindListSite, &list);
    if (kind != code_of(EntityKind::INSERT)) return kind;
    resbuf* full = ADS_tools_entget(kKindXdataListSite, 1, entity);
    if (full == nullptr) return -1;
    const resbuf* first = find_group(full, 1000);
    const bool hatch =
        first != nullptr && first->resval.rstring != nullptr && std::strcmp(first->resval.rstring, "HATCH") == 0;
    ADS_tools_relrb(kKindXdataListSite, &full);
    return hatch ? -1 : kind;
}

int get_block_name(const ads_name entity, std::string& name) {
    resbuf* list = ADS_tools_entget(kBlockNameListSite, 0, entity);
    const resbuf* group = find_group(list, 2);
    const int found = group != nullptr && group->resval.rstring != nullptr ? 1 : 0;
    if (found == 1) name = group->resval.rstring;
    ADS_tools_relrb(kBlockNameListSite, &list);
    return found;
}

int get_insert_point(const ads_name entity, Vec3* point) {
    resbuf* list = ADS_tools_entget(kInsertPointListSite, 0, entity);
    const resbuf* group = find_group(list, 10);
    if (group != nullptr) *point = Vec3{group->resval.rpoint[0], group->resval.rpoint[1], group->resval.rpoint[2]};
    ADS_tools_relrb(kInsertPointListSite, &list);
    return group != nullptr ? 1 : 0;
}

int erase_exploded_parts() {
    ads_name set = {0, 0};
    int count = 0;
    for (const EntityName& part : g_block.parts) {
        const ads_name name = {part.words[0], part.words[1]};
        // An erased part is left alone: the host's delete would bring it back.
        resbuf* list = ads_entget(name);
        if (list == nullptr) continue;
        ads_relrb(list);
        if (ads_ssadd(name, count == 0 ? nullptr : set, set) == RTNORM) ++count;
    }
    if (count > 0) {
        ads_command(RTSTR, "_.ERASE", RTPICKS, set, RTSTR, "", RTNONE);
        ads_ssfree(set);
    }
    g_block.parts.clear();
    return count;
}

void reset_drawing_selection() { g_block = BlockSelection{}; }

}  // namespace kv
