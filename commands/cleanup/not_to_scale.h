// Clean-up of values that are not to scale: the keyword Clean of the pick
// loop, which sets the values behind every entity the load marked not to
// dimension (commands/loading/not_to_scale_marks.h) to what is displayed and
// records that as one undo step.
#pragma once

#include <cstdint>

#include "model/refs/object_ref.h"

namespace kv {

// The keyword Clean: the values behind the marked entities become the
// values shown and the saved values, the marks go, the entities are written
// back. The number of entities cleaned.
std::int32_t clean_up_values();

// The history row of a value item the clean-up sets: a new row (its number)
// for a DIMENSION item not yet in the history, else 0.
std::int32_t add_clean_record(ObjectRef item, std::int32_t entity_index);

// The value item that fixes a line: its end dimension, else the driving
// value of its first end member that is a plane or the radius of the first
// that is a cylinder; the null reference when there is none.
ObjectRef line_value_item(ObjectRef line);

}  // namespace kv
