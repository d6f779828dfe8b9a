// The ends of centre lines tied to what they mark: a centre mark or a radius
// or diameter dimension whose lines hold the end, else the nearest outline
// plane or arc the line crosses.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/geometry/vectors.h"
#include "model/refs/object_ref.h"

namespace kv {

// The centre lines and the other (outline) lines, counted arrays from
// position 1.
void constrain_dimension_centers(std::int32_t centre_count, const ObjectRef* centre_lines, std::int32_t line_count,
                                 const ObjectRef* lines);

// Which ends of a centre line are tied (or need no tie): bit 1 the start,
// bit 2 the end.
inline constexpr std::int32_t kCentreStartDone = 1;
inline constexpr std::int32_t kCentreEndDone = 2;

// The ends of one centre line tied to the centre marks and radial
// dimensions among the record indexes; the mask of the ends done.
std::int32_t centre_line_end_ties(ObjectRef centre_line, const std::vector<std::int32_t>& marks);
// The ends the mask leaves open tied to the nearest outline plane or arc the
// centre line crosses (arcs: ARC objects; lines: the outline lines).
void centre_line_end_fallback(std::int32_t mask, const std::vector<ObjectRef>& arcs,
                              const std::vector<ObjectRef>& lines, ObjectRef centre_line);

}  // namespace kv
