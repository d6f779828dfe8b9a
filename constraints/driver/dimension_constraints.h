// The dimension-constraint driver: the relations between the loaded curves,
// planes, cylinders and value items, made by fourteen steps in a fixed
// order. The number of relations made.
#pragma once

#include <array>
#include <cstdint>

namespace kv {

std::int32_t generate_dimension_constraints();

// What each step of the last run gave, by slot (0 to 14 in use); -1 for a
// step that did not run.
inline constexpr std::size_t kConstraintStepSlots = 21;
const std::array<std::int32_t, kConstraintStepSlots>& constraint_step_results();
// The label of a slot's step (slots 0 to 14), as the listing names it.
const char* constraint_step_label(std::size_t slot);

}  // namespace kv
