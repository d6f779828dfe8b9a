// Pairs of parallel planes on either side of an arc or a dimension's two
// surfaces, related without a tangency. The number of relations made.
#pragma once

#include <cstdint>

#include "model/object_ref.h"

namespace kv {

std::int32_t constrain_non_tangent();

// Pairs the candidate planes of the counted list (elements 1..count) that
// lie exactly parallel and symmetric about the arc's centre; the entries of
// a pair built are replaced by the null reference. The number of pairs.
std::int32_t pair_symmetric_planes(ObjectRef arc, std::int32_t count, ObjectRef* list);

// The symmetric relation of two planes about the plane through the arc's
// centre: 1 when it was built (or stood already), else 0.
std::int32_t constrain_symmetric_planes(ObjectRef arc, ObjectRef p1, ObjectRef p2);

}  // namespace kv
