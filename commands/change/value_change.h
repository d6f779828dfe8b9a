// The start of a value change: the marking of every object that depends on
// the edited value item (and on the items changed before it), so that
// regeneration re-evaluates only those, and the entry that runs one value
// change from the pick loop. The edit state of the running change is
// commands/session/value_change_state.h.
#pragma once

#include <cstdint>

#include "commands/session/value_change_state.h"
#include "foundation/geometry/axes.h"
#include "model/refs/object_ref.h"

namespace kv {

// One value change of the item picked with the pick plane; a null item takes
// the item of the current (or last) history row. Mode 0 runs the value
// prompt; any other mode only prepares the change. 1 when the prompt ended
// with an accepted value, else 0.
int edit_dimension_value(std::int32_t mode, ObjectRef item, PlaneValue pick);

// Marks edited every object that depends on the item, its counterpart or an
// item of the change history, fills the changed-entity list and counts the
// marked entities on locked layers. Either reference may be null.
void mark_dependents(ObjectRef item, ObjectRef counterpart);
// One marking pass (1 or 2); pass 1 also fills the changed-entity list and
// gives its entities the neutral colour.
void mark_dependents_pass(std::int32_t pass);
// 1 when the object's construction reaches a source (a valid object).
int depends_on_source(ObjectRef object);

// How a marking pass finds the objects to mark: from the sources through
// the objects built on them, or by a walk from every object of the
// registry (the reference the first is checked against). Both mark the same.
enum class MarkingWalk { Dependents, Everything };
void set_marking_walk(MarkingWalk walk);

}  // namespace kv
