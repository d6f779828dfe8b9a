// The new definition points of linear and ordinate dimensions for their
// writer: the origins put back on the moved surfaces (at the same clearance
// from a circle, or at the end of a centre-mark line), the dimension line,
// the leader end and the text kept at the distances from the part they had
// when the drawing was read, the row of aligned dimensions kept a row.
#pragma once

#include <cstdint>

#include "foundation/geometry/axes.h"

namespace kv {

// 1 when the entity-table index is valid.
int linear_dimension_index_ok(std::int32_t index);
int ordinate_dimension_index_ok(std::int32_t index);

// The points of groups 13, 14, 10 and 11 from the current model; 1, or 0
// (outputs untouched) for a bad index. While the drawing's own points are
// kept (keep_dimension_points), those of the entity as it stands.
int linear_definition_points(std::int32_t index, Vec3* p13, Vec3* p14, Vec3* p10, Vec3* p11);
// The points of groups 10, 11, 13 and 14 of an ordinate dimension.
int ordinate_definition_points(std::int32_t index, Vec3* p10, Vec3* p11, Vec3* p13, Vec3* p14);

// The entity's own groups as the drawing holds them; the outputs are left
// when it cannot be read. 1.
int read_linear_definition_points(std::int32_t index, Vec3* p13, Vec3* p14, Vec3* p10, Vec3* p11);
int read_ordinate_definition_points(std::int32_t index, Vec3* p10, Vec3* p11, Vec3* p13, Vec3* p14);

// The frame plane of a linear dimension's first side: its first bottom
// plane as it now stands, else the plane through its group 13 point across
// the extension lines.
PlaneValue linear_dimension_frame(std::int32_t index);

}  // namespace kv
