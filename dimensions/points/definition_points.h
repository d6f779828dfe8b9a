// The points of a dimension record by a small code instead of a DXF group:
// which group holds which role for each dimension type, the centre of a
// diameter dimension and the vertex of an angular one.
#pragma once

#include <cstdint>

#include "foundation/geometry/vectors.h"

namespace kv {

// The codes a caller asks for (see get_dimension_point): 0 and 3 the two
// origins of a linear dimension (group 14 and group 13), 6 its line point
// (group 10), 7 the centre or vertex, 8 the text point (group 11), 11 and 12
// the arrowhead points. The angular and ordinate types give the codes their
// own groups.
using DimensionPointCode = std::int32_t;

// The zero point for a bad index, a type without the code or a code that
// does not apply. The type is read without its flag bit 32.
//
// Code 7 of an angular dimension is the vertex: where its three planes met
// when they were saved (surface_1, surface_2 and dimension_plane all
// PLANEs), else where the lines through the leg points (codes 0 and 5, 3
// and 4) meet. Legs that do not meet in one point (parallel, or a leg of
// zero length) have no vertex: the answer is then the zero point, which a
// caller cannot tell from a vertex at the origin; dimension_vertex can.
Vec3 get_dimension_point(std::int32_t index, DimensionPointCode code);

// The vertex of an angular dimension (types 2, 5, 130, 133) in *out; false,
// and *out the zero point, for a bad index, another type or legs that do not
// meet in one point.
bool dimension_vertex(std::int32_t index, Vec3* out);

}  // namespace kv
