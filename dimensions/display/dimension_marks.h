// Small overlay figures drawn in the current colour: one text box of an
// entity, the mark under the text of a dimension kept out of dimensioning,
// and the arms of a centre mark.
#pragma once

#include <cstdint>

#include "foundation/geometry/vectors.h"

namespace kv {

// Text box number `box` (from 0) of the record; nothing for a bad index or
// box.
void draw_text_box(std::int32_t box, std::int32_t index);
// The line under the text of a dimension not to be dimensioned, and the stem
// (or bar and stem) of an excluded one.
void draw_dimension_outline(std::int32_t index);
// 1 and *offset the text's move when the drawing holds the dimension's text
// elsewhere than the model puts it; else 0 and the zero vector.
int moved_text_offset(std::int32_t index, Vec3* offset);
// The segments of a centre-mark record (at most six).
void draw_centre_mark(std::int32_t index);

}  // namespace kv
