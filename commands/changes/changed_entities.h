// The entities the current change touches, and the display of a change as
// temporary vectors over the drawing: the moved entities, the value at the
// pick point, the markers of locked objects and of solver warnings.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/geometry/axes.h"
#include "model/refs/object_ref.h"

namespace kv {

struct ChangedEntityState {
    // Entity indices of the current change, in the order they were marked.
    std::vector<std::int32_t> entities;
    // By entity index, 1 for an index on `entities`: the update asks of
    // every record whether it is on the list.
    std::vector<std::uint8_t> on_list;
    // While 1 every valid entity index counts as changed.
    std::int32_t all_entities_changed = 0;
    // Set by the trace: the change is drawn in the trace colour.
    std::int32_t trace_active = 0;
    std::int32_t trace_colour = 0;
};
ChangedEntityState& changed_entity_state();
void reset_changed_entities();

// 1 when the record is on the change list.
int is_changed_entity(std::int32_t index);
void append_changed_entity(std::int32_t index);
void clear_changed_entities();

// The change drawn in every viewport; mode 1 redraws first even while tracing.
void draw_change_all_viewports(std::int32_t mode, ObjectRef item, PlaneValue pick);
void draw_change(std::int32_t mode, ObjectRef item, PlaneValue pick);
void draw_changed_entity(std::int32_t index, std::int32_t mode);
// The locked marker at an object's anchor point.
void draw_value_marker(ObjectRef object);
// A rectangle of text size centred on the point.
void draw_marker_box(Vec3 point);
// A marker and a " <-E%d" label for every object with a solver warning.
void draw_warning_markers();
// While a value change runs, the change drawn again and 1; otherwise 0.
int redraw_edit_overlay();
// Outside KVDIM with more than one history row: 1, and the history items
// shown when on is 1; otherwise 0.
int highlight_history_items(std::int32_t reason, std::int32_t on);

}  // namespace kv
