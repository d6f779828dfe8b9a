// What the writers read while they write: whether undo stepping writes the
// saved state (asked of the command layer, which keeps the history), and
// whether the dimension geometry keeps the drawing's own definition points.
#pragma once

#include <cstdint>

namespace kv {

// What the writers ask of the command layer. The default is the answer of
// a command without undo stepping.
struct WriterServices {
    // 1 while undo stepping writes the saved state.
    int (*restore_saved_pass)() = [] { return 0; };
};
WriterServices& writer_services();

// 1 while the update writes a leader, multiline text or tolerance frame: the
// dimension geometry then keeps the drawing's own definition points.
std::int32_t keep_dimension_points();

// Sets keep_dimension_points for its lifetime.
class KeepDimensionPoints {
public:
    KeepDimensionPoints();
    ~KeepDimensionPoints();
    KeepDimensionPoints(const KeepDimensionPoints&) = delete;
    KeepDimensionPoints& operator=(const KeepDimensionPoints&) = delete;
};

// While the update after a change step writes its entities: an entity whose
// groups the writer leaves as they were is not handed back to the host (the
// final write hands back every entity it writes).
class UpdateChangedEntities {
public:
    UpdateChangedEntities();
    ~UpdateChangedEntities();
    UpdateChangedEntities(const UpdateChangedEntities&) = delete;
    UpdateChangedEntities& operator=(const UpdateChangedEntities&) = delete;
};
// True when a writer may leave the entity as it stands: the update is
// writing and the writer changed none of its groups.
bool leave_as_it_stands(bool groups_changed);

void reset_write_back_state();

}  // namespace kv
