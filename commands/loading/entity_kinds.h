// What each entity kind does, one row per kind: the reader that fills its
// record when the selection is read, the writer that writes it back after a
// change step, and its pass of the final write. A new kind is one row.
#pragma once

#include <cstdint>
#include <span>

#include "host/include/ads_types.h"
#include "model/entity_table.h"

namespace kv {

// A reader takes the entity's name, its list from the type name on, and
// the index of its new record; it sets the record's kind to -1 to refuse.
using EntityReader = void (*)(const ads_name entity, const resbuf* list, std::int32_t index);
// A writer takes the record index: 1 when it wrote the entity, else 0.
using EntityWriter = int (*)(std::int32_t index);
// A pass of the final write: the number of entities it wrote that count in
// the final write's result (the dimension pass's), else 0.
using FinalPass = int (*)();

struct EntityKindRow {
    EntityKind kind;
    EntityReader reader;
    EntityWriter writer;
    FinalPass final_pass;
};

// The rows in the order of the kinds, which is the order of the passes of
// the final write.
std::span<const EntityKindRow> entity_kinds();

// The row of the kind; for a kind without one, a row that reads nothing
// (the record keeps only its kind), writes nothing (0) and has no pass.
const EntityKindRow& entity_kind_row(EntityKind kind);

}  // namespace kv
