// Annotation anchors and tolerance frames: how far an annotation's anchor
// on its dimension has moved; the reader, the writer of one frame, the pass
// of the final write, and the load step that counts frames.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/geometry/vectors.h"
#include "host/include/ads_types.h"

namespace kv {

void load_tolerance_entity(const ads_name entity, const resbuf* list, std::int32_t index);
int write_back_tolerance(std::int32_t index);
void write_back_changed_tolerances();
std::int32_t count_tolerances();

// The shift of the point by which annotation a hangs on dimension b between
// the dimension as read and as its current geometry gives it; 1 when
// found, else 0.
int dimension_anchor_point(std::int32_t a, std::int32_t b, Vec3* shift);

// The insertion point and the four corners of a tolerance frame, moved with
// its owner; 1 for a tolerance record with a box, else 0.
int tolerance_frame_points(std::int32_t index, Vec3 points[5]);
// Draws the moved frame as temporary vectors (for diagnosis).
void draw_tolerance_frame(std::int32_t index);
// The number of tolerance frames written by the final write.
std::int32_t write_changed_tolerances();

// The size of a frame's first row in text heights and the number of gaps
// its cells take, measured from the frame's text (its end marked "%%x").
struct ToleranceTextSize {
    double width = 0.0;
    double height = 0.0;
    std::int32_t gaps = 0;
};
ToleranceTextSize measure_tolerance_text(std::string_view text, const std::string& style);

}  // namespace kv
