// The dimension pass of the final write (the number of dimensions written)
// and the overlay of a dimension as it was read.
#pragma once

#include <cstdint>

namespace kv {

// Writes back every changed dimension record whose value item the current
// change edited, in table order; the number the host took.
int write_back_changed_dimensions();

// Draws the record's text boxes, block lines, block arcs and arrowheads as
// temporary vectors in colour code -7.
void draw_dimension_text_boxes(std::int32_t index);

}  // namespace kv
