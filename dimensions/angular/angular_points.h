// The points of an angular dimension for its writer: rebuilt from the model
// (the vertex follows the planes, the legs turn with the first surface and
// with the value) or read from the drawing as it stands.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/geometry/vectors.h"

namespace kv {

// The rebuilt points of an angular dimension.
struct AngularPoints {
    Vec3 p3, p4, p0, p5;  // the leg points of codes 3, 4, 0 and 5
    Vec3 arc_point;
    Vec3 text_point;
    Vec3 vertex;
    Vec3 arrowhead_1, arrowhead_2;
    std::int32_t quadrant = 0;  // the record's arc quadrant
    std::int32_t form = 0;      // 2 two lines, 5 three points
};

// 1 when built, else 0.
int rebuild_angular_dimension_points(std::int32_t index, AngularPoints* out);

// The points of DXF groups 10 to 16 as the drawing entity holds them (11, 12
// and 16 in world coordinates); 1 when read, else 0.
int read_dimension_points(std::int32_t index, std::array<Vec3, 7>* out);

}  // namespace kv
