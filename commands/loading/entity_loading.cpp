// Reading entities by kind through the table of entity kinds, and the
// counterpart of a value item.
#include "commands/loading/entity_loading.h"

#include "ads.h"
#include "commands/loading/entity_kinds.h"
#include "commands/selection/selection.h"
#include "drawing/readers/insert_reader.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/host_layer/entity_helpers.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/code_of.h"
#include "foundation/runtime/host_release.h"
#include "foundation/settings/settings.h"
#include "model/entity_table.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/equal_value_links.h"
#include "model/objects/plane_chains.h"

namespace kv {
namespace {

constexpr SiteId kListSite = 104;
constexpr SiteId kInsertListSite = 105;
constexpr SiteId kBreakSite = 1305;
// After its reader has run, an entity of one of these kinds goes to strip_handle_refs if bit 10 of
// its object is set.
constexpr EntityKind kHandleRefsFlagged[] = {EntityKind::ARC, EntityKind::LINE, EntityKind::POLYLINE,
                                             EntityKind::LWPOLYLINE};

// Whether a step of the requested kind takes an entity of this kind.
bool accepted(EntityKind requested, EntityKind kind) {
    const SettingSwitches& switches = settings_state().active.switches;
    switch (requested) {
        case EntityKind::DIMENSION:
        case EntityKind::ARC:
        case EntityKind::CIRCLE:
        case EntityKind::LINE:
        case EntityKind::LEADER:
        case EntityKind::MTEXT:
        case EntityKind::TOLERANCE:
        case EntityKind::ELLIPSE:
        case EntityKind::X_LINE:
        case EntityKind::RAY_LINE: return kind == requested;
        case EntityKind::POLYLINE:
        // The two polyline kinds are told apart strictly: an LWPOLYLINE is refused in a POLYLINE
        // step, so a load has to ask for both.
        case EntityKind::LWPOLYLINE: return kind == requested && switches.polyl_flag != 0;
        case EntityKind::INSERT: return kind == requested && switches.block_flag != 0;
        default: return false;
    }
}

// The type name of a well-formed list: its second item, group 0.
const resbuf* type_item(const resbuf* list) {
    // An entget list begins with the entity name, so the type name is the second item; a null,
    // one-item or differently ordered list gives null.
    const resbuf* second = list != nullptr ? list->rbnext : nullptr;
    return second != nullptr && second->restype == 0 && second->resval.rstring != nullptr ? second : nullptr;
}

}  // namespace

std::int32_t load_entities_of_kind(EntityKind kind) {
    // Sorting comes first because the range looked up below is a run of positions in the
    // selection.
    sort_selection(0);
    std::int32_t first = 1;
    std::int32_t last = selection().count;
    // A kind without a range walks the whole selection from 1 to count, and load_entity then
    // refuses the entities of other kinds.
    if (const SelectionRange* range = selection_range(code_of(kind))) {
        first = range->first;
        last = range->last;
    }
    if (first < 1 || last < 1) return 0;
    if (check_loop_break(kBreakSite) != 0) return 0;
    std::int32_t taken = 0;
    for (std::int32_t position = first; position <= last; ++position) {
        ads_name entity;
        selection_name(position, entity);
        // Each call adds 0 or 1. The break is tested after the entity, so one already read still
        // counts: with positions 4 to 6 and a break after 5, the result is at most 2.
        taken += load_entity(kind, entity);
        if (check_loop_break(kBreakSite) != 0) break;
    }
    return taken;
}

int load_entity(EntityKind kind, ads_name entity) {
    resbuf* list = ADS_tools_entget(kListSite, release_number() == 12 ? 0 : 1, entity);
    if (list == nullptr) return 0;
    const resbuf* type = type_item(list);
    const EntityKind entity_kind{type != nullptr ? entity_kind_code(type->resval.rstring) : 0};
    // This depends on the requested kind, not on the kind of the entity, and comes before accepted
    // refuses the polyline.
    if ((kind == EntityKind::POLYLINE || kind == EntityKind::LWPOLYLINE) &&
        settings_state().active.switches.polyl_flag == 0) {
        skip_to_seqend(entity);
    }
    std::int32_t index = 0;
    if (accepted(kind, entity_kind)) {
        const EntityName name{{entity[0], entity[1]}};
        // An entity that already has a record keeps index 0 and is not read twice. This lets
        // several passes go over the same lines, each taking only those without a record.
        if (find_entity(name) == 0) index = add_entity(name);
    }
    resbuf* reread = nullptr;
    if (type != nullptr && index > 0) {
        const resbuf* items = type;
        if (entity_kind == EntityKind::INSERT) {
            set_block_contents_bylayer(type, index);
            // The list is fetched again after the block call, so the insert reader gets the
            // current one; the first list is the fallback.
            reread = ADS_tools_entget(kInsertListSite, release_number() == 12 ? 0 : 1, entity);
            if (type_item(reread) != nullptr) items = type_item(reread);
        }
        // The kind is set before the reader runs, because a reader refuses an entity by leaving
        // its kind EMPTY. The index stays positive after the drop, so a refused entity still
        // returns 1.
        set_entity_kind(index, entity_kind);
        entity_kind_row(entity_kind).reader(entity, items, index);
        if (kv::entity_kind(index) == EntityKind::EMPTY) drop_entity_record(index);
    }
    if (const EntityRecord* record = entity_record(index)) {
        for (const EntityKind flagged : kHandleRefsFlagged) {
            if (kv::entity_kind(index) == flagged && get_object_bit10(record->object) == 1) {
                strip_handle_refs(0, entity);
                break;
            }
        }
    }
    // Both lists are released only here, since type and items point into them.
    ADS_tools_relrb(kInsertListSite, &reread);
    ADS_tools_relrb(kListSite, &list);
    return index > 0 ? 1 : 0;
}

ObjectRef dimension_counterpart(ObjectRef object) {
    switch (object_type(object)) {
        case ModelType::PLANE: return plane_dimension_value(object);
        case ModelType::DIMENSION: return object_surface(object);
        case ModelType::CYLINDER: return cylinder_radius_value(object);
        default: return ObjectRef{};
    }
}

}  // namespace kv
