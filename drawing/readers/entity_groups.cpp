// The group walk shared by the entity readers, and the record helpers that
// give a record its object, colour and layer flags.
#include "drawing/readers/entity_groups.h"

#include <cmath>

#include "foundation/host_layer/ads_tools.h"
#include "foundation/host_layer/layers.h"
#include "foundation/runtime/break_gates.h"
#include "model/entity_table.h"
#include "model/object_registry.h"

namespace kv {
namespace {

// Checks and unpacks the values of an entity's group list and writes what the readers share into
// the entity table and onto model objects. The group_ functions read a resval member just when the
// code's kind matches it, because the members share storage. walk_entity_groups uses them for the
// common groups and passes the rest to the reader's callback. Once a reader has made an object,
// attach_model_object must link it before set_entity_surfaces can find its record.
enum class GroupKind { Text, Point, Real, Short, Other };

// The kind of value a DXF group code carries in an entity's list.
GroupKind group_kind(int code) {
    if ((code >= 0 && code <= 9) || code == 102 || (code >= 1000 && code <= 1003)) return GroupKind::Text;
    if ((code >= 10 && code <= 39) || code == 210 || (code >= 1010 && code <= 1013)) return GroupKind::Point;
    if ((code >= 40 && code <= 59) || (code >= 1040 && code <= 1042)) return GroupKind::Real;
    if ((code >= 60 && code <= 79) || (code >= 170 && code <= 179) || code == 1070) return GroupKind::Short;
    return GroupKind::Other;
}

}  // namespace

std::optional<double> group_real(const resbuf& item) {
    if (group_kind(item.restype) != GroupKind::Real || !std::isfinite(item.resval.rreal)) return std::nullopt;
    return item.resval.rreal;
}

std::optional<Vec3> group_point(const resbuf& item) {
    if (group_kind(item.restype) != GroupKind::Point) return std::nullopt;
    const ads_real* p = item.resval.rpoint;
    // One bad coordinate refuses the whole point.
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return std::nullopt;
    return Vec3{p[0], p[1], p[2]};
}

std::optional<std::int32_t> group_short(const resbuf& item) {
    if (group_kind(item.restype) != GroupKind::Short) return std::nullopt;
    return item.resval.rint;
}

// The pointer leads into the list itself, so it must not outlive the list. A text item with a null
// string also gives null.
const char* group_text(const resbuf& item) {
    return group_kind(item.restype) == GroupKind::Text ? item.resval.rstring : nullptr;
}

bool walk_entity_groups(std::int32_t site, std::int32_t index, const resbuf* list, CommonGroups& common,
                        const OwnGroupReader& own) {
    // This has its own search over the list, so a user break in the loop below cannot leave it
    // unset.
    common.bounds_data = find_acad_bounds_xdata(list) ? 1 : 0;
    for (const resbuf* item = list; item != nullptr; item = item->rbnext) {
        if (check_loop_break(site)) break;
        switch (item->restype) {
            case 8: {
                const char* layer = group_text(*item);
                if (layer == nullptr) return false;
                common.locked = layer_is_locked(layer) ? 1 : 0;
                register_entity_layer(index, layer);
                register_entity_linetype_from_list(index, layer);
                break;
            }
            case 6: {
                const char* linetype = group_text(*item);
                // Refusing here undoes nothing: a layer registered earlier in the walk stays
                // registered.
                if (linetype == nullptr) return false;
                register_entity_linetype(index, linetype);
                break;
            }
            case 62: {
                const auto colour = group_short(*item);
                if (!colour) return false;
                common.colour = *colour;
                break;
            }
            default:
                if (!own(*item)) return false;
        }
        // The -3 item has already gone to own by now; the items after it are not visited.
        if (item->restype == -3) break;
    }
    return true;
}

void attach_model_object(std::int32_t index, ObjectRef object) {
    EntityRecord* record = entity_record(index);
    // Without a record the object gets no index either, so the two links are set together or not
    // at all.
    if (record == nullptr) return;
    record->object = object;
    set_object_entity_index(object, index);
}

void set_entity_surfaces(ObjectRef object, ObjectRef surface_a, ObjectRef surface_b) {
    EntityRecord* record = entity_record(object_entity_index(object));
    if (record == nullptr) return;
    record->surface_1 = surface_a;
    record->surface_2 = surface_b;
}

void set_entity_colour(std::int32_t index, std::int32_t colour) {
    EntityRecord* record = entity_record(index);
    if (record == nullptr) return;
    record->colour = colour;
    record->colour_read = colour;
}

void set_object_record_flags(std::int32_t index, ObjectRef object, const CommonGroups& common) {
    // The object takes the lock bit even when the index has no record.
    if (EntityRecord* record = entity_record(index)) record->locked_layer = common.locked;
    set_object_bit0(object, common.locked);
    // Without bounds data, bits 9 and 10 keep the values the object already had.
    if (common.bounds_data) {
        set_object_bit9(object, 0);
        set_object_bit10(object, 1);
    }
}

}  // namespace kv
