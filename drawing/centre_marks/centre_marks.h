// Centre marks: the record of kind CEN MARK that the line reader gathers
// from a mark's lines is tied at the load to the cylinder whose radius the
// mark measures, and at write-back its lines are redrawn from the model, or
// erased when the cylinder has shrunk to nothing.
#pragma once

#include <cstdint>

#include "drawing/centre_marks/centre_mark_segments.h"
#include "foundation/geometry/axes.h"
#include "host/include/ads_types.h"

namespace kv {

// The segments a mark is drawn and rewritten from. The default is the real
// answer; tests put segments of their own in.
struct CentreMarkServices {
    // The mark's segments (start and vector each) from the current model,
    // at most n; their number.
    std::int32_t (*segments)(std::int32_t index, std::int32_t n, Axis* out) = get_center_mark_segments;
};
CentreMarkServices& centre_mark_services();

// The most lines of a mark that are rewritten.
inline constexpr std::int32_t kCentreMarkSegments = 6;

// The radius a mark of three or more lines measures: the length of its
// third line plus half the length of its first; 0 for fewer lines.
double centre_mark_size(std::int32_t index);

// The load step: each mark of three or more lines is tied to the cylinder
// through its centre point whose radius is nearest its size; a mark whose
// centre carries no cylinder loses its object and is marked changed.
void associate_center_marks();

// The centre-mark pass of the final write-back: every changed mark is
// rewritten, or its lines erased when its cylinder's radius is zero.
void write_center_marks();

// The writer of one record of kind CEN MARK: 1 when the index is valid and
// the record is a mark (its lines rewritten), else 0.
std::int32_t write_center_mark(std::int32_t index);

// Rewrites the first lines of the mark from its segments; the result of the
// last line's update, or the segment count when there is none.
std::int32_t update_center_mark(std::int32_t index);
// 1 when line k of the mark was modified to run from a to b.
std::int32_t update_center_mark_line(std::int32_t index, std::int32_t k, Vec3 a, Vec3 b);

}  // namespace kv
