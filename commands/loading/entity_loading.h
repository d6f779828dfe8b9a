// Reading the selection kind by kind: for each entity step of a load the
// selected entities of one kind get an entity record each and go to the
// reader of their kind; a refused entity leaves no record behind. Also the
// value item that stands for a surface (or the surface for a value item).
#pragma once

#include <array>
#include <cstdint>

#include "host/include/ads_types.h"
#include "model/entity_table.h"
#include "model/object_ref.h"

namespace kv {

// A reader takes the entity's name, its list from the type name on, and
// the index of its new record; it sets the record's kind to -1 to refuse.
using EntityReader = void (*)(const ads_name entity, const resbuf* list, std::int32_t index);

// The reader of each entity kind (null: the record keeps only its kind),
// and what an insert's reading needs first. The readers of lines, arcs,
// circles and ellipses stand from the start; the units that read the other
// kinds install theirs.
struct EntityReaderTable {
    std::array<EntityReader, 23> readers{};
    // BYLAYER colour for the contents of an anonymous block.
    void (*set_block_contents_bylayer)(const resbuf* list, std::int32_t index) = [](const resbuf*, std::int32_t) {};
};
EntityReaderTable& entity_reader_table();

// Reads every selected entity of the kind; the number taken.
std::int32_t load_entities_of_kind(EntityKind kind);
// 1 when the entity was taken for the kind (a record was made and its
// reader ran, also when the reader refused it), 0 when not.
int load_entity(EntityKind kind, ads_name entity);

// For a PLANE its value item (offset or angle plane), for a DIMENSION value
// item the PLANE, else the CYLINDER, among its dependents, for a CYLINDER its
// radius item; the null reference otherwise.
ObjectRef dimension_counterpart(ObjectRef object);

// The readers as at module load.
void reset_entity_reader_table();

}  // namespace kv
