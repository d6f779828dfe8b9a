// The group walk every entity reader shares: each group's value is taken
// through the kind its code carries, the layer, linetype and colour groups
// are applied to the record, and the record is given its object and colour.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "foundation/geometry/vectors.h"
#include "host/include/ads_types.h"
#include "model/refs/object_ref.h"

namespace kv {

// The value an item holds, or nothing when its code carries another kind
// or the value is unusable (no text, a number that is not finite).
std::optional<double> group_real(const resbuf& item);
std::optional<Vec3> group_point(const resbuf& item);
std::optional<std::int32_t> group_short(const resbuf& item);
const char* group_text(const resbuf& item);

// What the walk found besides the reader's own groups.
struct CommonGroups {
    std::int32_t colour = 256;  // BYLAYER when the entity has none
    int locked = 0;
    int bounds_data = 0;  // a 102 group or the associative-bounds extended data
};

// Takes an item of the reader's own groups: false when its value is
// unusable. Items of codes the reader does not read are answered true.
using OwnGroupReader = std::function<bool(const resbuf&)>;

// Walks the list from its head until its end, the first -3 group or a user
// break (polled at site before each item): groups 8, 6 and 62 are applied
// to the record at index, the others go to own. False when a group held an
// unusable value: the entity is then refused. A break keeps what was read.
bool walk_entity_groups(std::int32_t site, std::int32_t index, const resbuf* list, CommonGroups& common,
                        const OwnGroupReader& own);

// The record's main object, with the index noted in the object's entry.
void attach_model_object(std::int32_t index, ObjectRef object);
// The two surfaces of a line or arc, on the record of the entity that holds
// the object; nothing when no record holds it.
void set_entity_surfaces(ObjectRef object, ObjectRef surface_a, ObjectRef surface_b);
// The colour as the entity carries it and as it was read.
void set_entity_colour(std::int32_t index, std::int32_t colour);
// The layer's locked state on the record and on its object; the bounds
// data marks the object as one never merged and whose handle references
// are treated.
void set_object_record_flags(std::int32_t index, ObjectRef object, const CommonGroups& common);

}  // namespace kv
