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
// does not apply.
Vec3 get_dimension_point(std::int32_t index, DimensionPointCode code);

// The vertex of an angular dimension (code 7); false, with the zero point,
// when its lines do not meet (they are parallel) or the record is no
// angular dimension.
bool dimension_vertex(std::int32_t index, Vec3* vertex);

}  // namespace kv
