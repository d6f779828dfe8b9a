// What the object types' constructions share: writing a construction with
// its parents in order, and the turning angle an angle value item gives.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "model/object_ref.h"
#include "model/value_records.h"

namespace kv {

// The construction with its parents, parent 1 first.
void define_construction(ObjectRef object, std::int32_t code, std::initializer_list<ObjectRef> parents);

// Degrees, right-handed: the item's bias plus the number geometry reads
// while the display kind is in force, negated for a negative sign.
double turning_angle(const ValueRecord& r);

}  // namespace kv
