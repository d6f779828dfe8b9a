// Chains of offset planes: a plane defined as another plane offset by a
// value item, that one offset from the next, down to a free plane. The
// linear and angular dimensions follow, compare and re-root these chains,
// and a value measured across a closed chain combines with it.
#pragma once

#include <cstdint>

#include "model/refs/object_ref.h"

namespace kv {

// 1 when the chain from the plane ended at a free plane and was re-rooted at
// the plane, else 0.
std::int32_t follow_dimension_chain(ObjectRef plane);
// 1 when A and B lie on one chain, else 0.
std::int32_t planes_share_chain(ObjectRef a, ObjectRef b);
// W is a value item measured between the planes A and B; 1 when a combined
// value item was made, else 0.
std::int32_t combine_chain_values(ObjectRef w, ObjectRef a, ObjectRef b);

}  // namespace kv
