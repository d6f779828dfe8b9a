// Write-back of changed entities. After every change step of a model command
// the entities the change touched are written by the writer of their kind and
// the others get the colour of their state; at the end of the command, inside
// its one undo group, the final state is written once more: the part-origin
// block, the erasure of deleted entities, every record marked changed, and
// the passes of the annotation kinds.
#pragma once

#include <cstdint>

#include "drawing/centre_marks/centre_marks.h"

#include "model/object_ref.h"

namespace kv {

// What the write-back asks of the writers and passes of other kinds and of
// the command layer. A slot left null is a kind without a writer yet: its
// entities are not written (result 0) and its pass does nothing; the centre
// marks' writers stand and are the defaults.
struct WriteBackServices {
    // The command layer: 1 when the record is on the current change list.
    int (*is_changed_entity)(std::int32_t index) = [](std::int32_t) { return 0; };
    // The command layer: 1 while undo stepping writes the saved state.
    int (*restore_saved_pass)() = [] { return 0; };
    // Writers by record index.
    int (*write_dimension)(std::int32_t index) = nullptr;
    int (*write_leader)(std::int32_t index) = nullptr;
    int (*write_mtext)(std::int32_t index) = nullptr;
    int (*write_back_tolerance)(std::int32_t index) = nullptr;
    int (*write_center_mark)(std::int32_t index) = [](std::int32_t index) {
        return static_cast<int>(kv::write_center_mark(index));
    };
    // Writers by object.
    int (*write_polyline)(ObjectRef object) = nullptr;
    int (*move_insert)(ObjectRef object) = nullptr;
    int (*write_polyline_bulges)(ObjectRef object) = nullptr;
    // The passes of the final write-back; the first answers the number of
    // dimensions written.
    int (*write_back_changed_dimensions)() = nullptr;
    void (*write_leaders)() = nullptr;
    void (*write_mtexts)() = nullptr;
    void (*write_back_changed_tolerances)() = nullptr;
    void (*write_center_marks)() = kv::write_center_marks;
};
WriteBackServices& write_back_services();
void reset_write_back_services();

// 1 while the update writes a leader, multiline text or tolerance frame: the
// dimension geometry then keeps the drawing's own definition points.
std::int32_t keep_dimension_points();

// The writer of the record's kind; 0 for an invalid index or a kind without
// a writer, else the writer's result.
int write_entity(std::int32_t index);

// The final write: mode 1 writes the records; any other mode only makes the
// part-origin block and runs the kind passes. The number of entities and
// dimensions written.
int write_back_changes(std::int32_t mode);

// After a change step: each record on the change list is written, or
// recoloured by its state when it was not rewritten.
void update_drawing_entities();

void reset_write_back_state();

}  // namespace kv
