// The boxes and frames of texts that belong to dimensions, leaders,
// multiline texts and tolerance frames. A record keeps one box per text
// line (the first becomes the box of the whole text once it is laid out)
// and may own one frame: its first box grown on all sides by a margin that
// follows the text height, the text gap and the draft scale. Frames live in
// one module-wide table; their edge directions are indexes into a shared
// list of directions, one index standing for a direction and its opposite,
// so that frames of texts written in the same direction compare directly.
#pragma once

#include <cstdint>

#include "foundation/geometry/vectors.h"

namespace kv {

// Appends one box to the record's text boxes (nothing for a bad index).
void add_text_line_box(std::int32_t index, Vec3 c0, Vec3 c1, Vec3 c2, Vec3 c3);
// Builds the record's frame from its first box and stores its number in the
// record; nothing when the record has no box or no frame can be had (a box
// without width or height has no directions to frame it by). The margin is
// the size of the record's DIMGAP and half its DIMTXT, each times its
// DIMSCALE (the current dimension's, or the drawing's, when the record has
// no variables of its own), times the draft scale.
void make_text_frame(std::int32_t index);
// 1 and the frame's corners; 0 for a bad index or a record without a frame.
int get_text_frame_corners(std::int32_t index, Vec3 corners[4]);
// The same, moved back inwards by the margin.
int get_text_frame_inner_corners(std::int32_t index, Vec3 corners[4]);
// 0 for a record without a frame.
double get_text_frame_margin(std::int32_t index);
// 1 when the frames of the two records overlap or touch.
int text_frames_overlap(std::int32_t a, std::int32_t b);
// 1 when the point lies inside or on the record's frame.
int point_in_text_frame(std::int32_t index, Vec3 point);
// Draws the record's first box, its frame and the frame's inner corners as
// temporary graphics (for diagnosis); nothing for a bad index.
void draw_text_frame(std::int32_t index);

// The number of a new, cleared frame (the table made or grown as needed).
std::int32_t new_text_frame();
// Zeroes frame i when 1 <= i <= capacity.
void clear_text_frame(std::int32_t i);
// The index of the direction in the list, appended when new; a direction
// and its exact opposite share one index (the first one met is listed). 0
// for the zero vector, which is never listed: it would count as parallel to
// every direction.
std::int32_t direction_index(Vec3 direction);
// Listed direction n, or the zero vector outside 1..count.
Vec3 get_direction(std::int32_t n);

}  // namespace kv
