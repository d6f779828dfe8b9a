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

// Corner order of a box and a frame: 0 bottom left (the insertion side),
// 1 bottom right (along the text), 2 top right, 3 top left.
struct TextFrame {
    std::int32_t dir_v = 0;  // index of the up direction (corner 0 to corner 3)
    std::int32_t dir_u = 0;  // index of the text direction (corner 0 to corner 1)
    double margin = 0.0;
    Vec3 corners[4];
};

// Appends one box to the record's text boxes (nothing for a bad index).
void add_text_line_box(std::int32_t index, Vec3 c0, Vec3 c1, Vec3 c2, Vec3 c3);
// Builds the record's frame from its first box and stores its number in the
// record; nothing when the record has no box or no frame can be had.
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

}  // namespace kv
