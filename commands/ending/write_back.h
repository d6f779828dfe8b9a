// Write-back of changed entities. After every change step of a model command
// the entities the change touched are written by the writer of their kind and
// the others get the colour of their state; at the end of the command, inside
// its one undo group, the final state is written once more: the part-origin
// block, the erasure of deleted entities, every record marked changed, and
// the passes of the annotation kinds.
//
// The orchestration lives in the command layer, above the layers whose
// writers it calls (drawing and dimensions), so that every writer is a
// direct call: the writers and passes by kind are the columns of the table
// of entity kinds (commands/loading/entity_kinds.h).
#pragma once

#include <cstdint>
#include <span>

#include "commands/loading/entity_kinds.h"

namespace kv {

// The writer of the record's kind; 0 for an invalid index or a kind without
// a writer, else the writer's result.
int write_entity(std::int32_t index);

// The final write: mode 1 writes the records; any other mode only makes the
// part-origin block and runs the kind passes. The number of entities and
// dimensions written.
int write_back_changes(std::int32_t mode);
// The same with the final passes of other rows (a test's recording passes).
int write_back_changes(std::int32_t mode, std::span<const EntityKindRow> kinds);

// After a change step: each record on the change list is written, or
// recoloured by its state when it was not rewritten. The walk follows the
// change list; it does what the walk over every record with
// is_changed_entity does.
void update_drawing_entities();
// The same for the records the predicate answers 1 for, every record asked.
void update_drawing_entities(int (*changed)(std::int32_t index));

}  // namespace kv
