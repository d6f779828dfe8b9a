// The edit state of the running value change, which the change display,
// the history and the writers read: the value item under edit and its pick,
// and what the change found on its way.
#pragma once

#include <cstdint>

#include "foundation/geometry/axes.h"
#include "model/refs/object_ref.h"

namespace kv {

struct ValueChangeState {
    // The value item of the running value change; null outside one.
    ObjectRef edited_item{};
    // The pick plane (pick point and view direction) of the running change.
    PlaneValue edited_pick{};
    // 1 from the start of a value change until its value prompt returned.
    std::int32_t edit_active = 0;
    // The length over which construction lines and rays are drawn.
    double construction_line_length = 100.0;
    // The solver warning count after the first regeneration of the change.
    std::int32_t initial_warning_count = 0;
    // Marked entities whose objects lie on locked layers (each marking).
    std::int32_t locked_count = 0;
    // The value item of the last accepted value change; null otherwise.
    ObjectRef last_edited_dimension{};
};
ValueChangeState& value_change_state();
void reset_value_change_state();

}  // namespace kv
