// The ends of centre lines tied to what they mark: a centre mark or a radius
// or diameter dimension whose lines hold the end, else the nearest outline
// plane or arc the line crosses.
#pragma once

#include <cstdint>

#include "model/object_ref.h"

namespace kv {

// The centre lines and the other (outline) lines, counted arrays from
// position 1.
void constrain_dimension_centers(std::int32_t centre_count, const ObjectRef* centre_lines, std::int32_t line_count,
                                 const ObjectRef* lines);

}  // namespace kv
