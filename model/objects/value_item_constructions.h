// The evaluators of the value constructions: one small function per code,
// found through one table.
#pragma once

#include <cstdint>

#include "model/refs/object_ref.h"
#include "model/value_records.h"

namespace kv {

using ValueEvaluator = ValueRecord (*)(ObjectRef item);

// The evaluator of a construction code; null for a code without one.
ValueEvaluator value_construction_evaluator(std::int32_t code);

}  // namespace kv
