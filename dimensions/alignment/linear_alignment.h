// Alignment of linear dimensions: the dimensions drawn in a row (their
// dimension lines on one line) get the row's common base plane and the
// row's distance from it, which the write-back keeps.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/geometry/axes.h"
#include "model/refs/object_ref.h"

namespace kv {

// The load pass: runs once per load, after the constraints.
void align_linear_dimensions();
// How the pass finds the members of a row: through the dimensions sorted by
// their place along the row's dimension-line direction, or by walking every
// later record (the reference the index must agree with). The rows made
// are the same.
enum class RowSearch { Indexed, AllPairs };
void align_linear_dimensions_with(RowSearch search);

// The base of one row chosen so far: the plane, the POINT its side measured
// from, and the first member's dimension-line distance from the plane.
struct GroupBase {
    ObjectRef plane{};
    ObjectRef point{};
    double offset = 0.0;
};

// Chooses the base of one row (the candidate nearest the first member's
// dimension line, the first found on a tie) and writes it into every
// member; a row without a plane on its sides gets none and offset 0.
void align_dimension_group(const std::vector<std::int32_t>& members);
// Offers the base of one side (1 first extension line, 2 second) of one
// member, measured from the reference point.
void pick_group_bottom(int which, std::int32_t index, Vec3 reference, GroupBase* best);
// 1 and the plane when one of the POINT's member PLANEs has exactly the
// line's direction as its current normal (both normalised); else 0.
int point_plane_with_normal(const Axis& line, ObjectRef point, ObjectRef* plane);
// The plane, or the base plane beneath it when the plane is measured from a
// POINT that has a plane of the same normal.
ObjectRef refine_bottom_plane(int which, std::int32_t index, ObjectRef plane);

}  // namespace kv
