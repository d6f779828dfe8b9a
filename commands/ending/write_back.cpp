// The two write paths over the writers: by entity kind after each change
// step, by model type at the end of the command, and the order of the passes
// of the final write.
#include "commands/ending/write_back.h"

#include <algorithm>
#include <vector>

#include "commands/changes/changed_entities.h"

#include "drawing/colours/colour_feedback.h"
#include "drawing/marking/change_marking.h"
#include "drawing/origin/part_origin.h"
#include "drawing/write/arc_writer.h"
#include "drawing/write/insert_writer.h"
#include "drawing/write/line_writer.h"
#include "drawing/write/polyline_writer.h"
#include "drawing/write/write_state.h"
#include "foundation/colours/colours.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/host_layer/entity_helpers.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/plane_chains.h"

namespace kv {
namespace {

constexpr std::int32_t kIndexSite = 7700;
constexpr std::int32_t kEraseSite = 9;

bool name_set(const EntityName& name) { return name.words[0] > 0 && name.words[1] > 0; }

// The writer of an object's model type in the final write.
int write_object(ObjectRef object) {
    switch (object_type(object)) {
        case ModelType::LINE: return write_line(object);
        case ModelType::ARC: return write_arc(object);
        case ModelType::SPLINE: return write_polyline(object);
        case ModelType::CURVES: return move_insert(object);
        case ModelType::ENTLIST: return write_polyline_bulges(object);
        default: return 0;
    }
}

// A degenerate entity the load gave up on; erased once, while it is still
// in the drawing (the host's erase toggles).
void erase_deleted(const EntityName& name) {
    resbuf* list = ADS_tools_entget(kEraseSite, 0, name.words);
    const bool live = list != nullptr;
    ADS_tools_relrb(kEraseSite, &list);
    if (live) ADS_tools_entdel(kEraseSite, 1, name.words);
}

int write_keeping_dimension_points(std::int32_t index) {
    const KeepDimensionPoints keep;
    return write_entity(index);
}

// One record of the update: written by its kind, or put into the set of its
// state colour when it was not rewritten.
void update_record(std::int32_t index, StateColourSets& sets) {
    EntityRecord& r = *entity_record(index);
    const EntityKind kind = object_was_change_marked(r.object) == 1 ? EntityKind::DELETE : entity_kind(index);
    int written = 0;
    switch (kind) {
        case EntityKind::INSERT:
            set_entity_color_or_layer(2, index, geometry_colour());
            write_entity(index);
            return;
        case EntityKind::LEADER:
        case EntityKind::MTEXT:
        case EntityKind::TOLERANCE: written = write_keeping_dimension_points(index); break;
        case EntityKind::DIMENSION:
        case EntityKind::ARC:
        case EntityKind::CIRCLE:
        case EntityKind::POLYLINE:
        case EntityKind::ELLIPSE:
        case EntityKind::LWPOLYLINE:
        case EntityKind::LINE:
        case EntityKind::X_LINE:
        case EntityKind::RAY_LINE:
        case EntityKind::CENTRE_MARK: written = write_entity(index); break;
        default: break;
    }
    if (written == 0) add_state_colour(sets, index, kind);
}

}  // namespace

int write_entity(std::int32_t index) {
    if (entity_index_ok(kIndexSite, index) == 0) return 0;
    return entity_kind_row(entity_kind(index)).writer(index);
}

int write_back_changes(std::int32_t mode) { return write_back_changes(mode, entity_kinds()); }

int write_back_changes(std::int32_t mode, std::span<const EntityKindRow> kinds) {
    const ObjectRef origin = first_origin().point;
    if (object_type(origin) == ModelType::POINT) make_part_origin_block(eval_point(origin));
    int written = 0;
    if (mode == 1) {
        const std::int32_t count = entity_count();
        for (std::int32_t i = 1; i <= count; ++i) {
            const EntityRecord& r = *entity_record(i);
            if (entity_kind(i) == EntityKind::DELETE && r.object.serial == 0) {
                if (name_set(r.entity_name)) erase_deleted(r.entity_name);
            } else if (r.changed == 1 && write_object(r.object) == 1) {
                ++written;
            }
        }
    }
    // The passes of the kinds in the table's order: dimensions first, whose
    // count is added to the result.
    int passes = 0;
    for (const EntityKindRow& row : kinds) passes += row.final_pass();
    free_handle_refs();
    return passes + written;
}

void update_drawing_entities() {
    if (changed_entity_state().all_entities_changed == 1) {
        update_drawing_entities(is_changed_entity);
        return;
    }
    // The records on the change list in index order: the walk over every
    // record with is_changed_entity visits these and no others.
    const UpdateChangedEntities updating;
    StateColourSets sets;
    const std::int32_t count = entity_count();
    const std::vector<std::int32_t>& listed = changed_entity_state().entities;
    std::vector<std::int32_t> pending(listed.begin(), listed.end());
    std::sort(pending.begin(), pending.end());
    pending.erase(std::unique(pending.begin(), pending.end()), pending.end());
    std::size_t listed_size = listed.size();
    for (std::size_t k = 0; k < pending.size(); ++k) {
        const std::int32_t i = pending[k];
        if (i < 1 || i > count || is_changed_entity(i) != 1) continue;
        if (get_object_bit0(entity_record(i)->object) == 1) continue;
        update_record(i, sets);
        if (listed.size() == listed_size) continue;
        // A record put on the list while writing: the full walk meets the
        // ones after this index, so they join the walk still to come.
        listed_size = listed.size();
        std::vector<std::int32_t> later;
        for (const std::int32_t j : listed)
            if (j > i) later.push_back(j);
        std::sort(later.begin(), later.end());
        later.erase(std::unique(later.begin(), later.end()), later.end());
        pending.resize(k + 1);
        pending.insert(pending.end(), later.begin(), later.end());
    }
    sets.flush();
}

void update_drawing_entities(int (*changed)(std::int32_t index)) {
    const UpdateChangedEntities updating;
    StateColourSets sets;
    const std::int32_t count = entity_count();
    for (std::int32_t i = 1; i <= count; ++i) {
        if (changed(i) != 1) continue;
        if (get_object_bit0(entity_record(i)->object) == 1) continue;
        update_record(i, sets);
    }
    sets.flush();
}

}  // namespace kv
