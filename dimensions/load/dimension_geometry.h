// Constraining dimension geometry: the measured geometry of each dimension
// tied to its value.
//
// After the drawing's geometry was read and completed, the points of every
// dimension are tied to the surfaces it measures: a centre mark's centre
// lies on the two planes along its lines, an angular dimension's leg points
// on their leg planes and on circles about the vertex, and the linear and
// ordinate dimensions' points on their planes.
#pragma once

#include <cstdint>
#include <optional>

#include "foundation/geometry/vectors.h"
#include "model/entity_table.h"

namespace kv {

// The load step; the break state (0 when it ran to the end).
std::int32_t constrain_dimension_geometry();
// The centre point of every centre mark without members put on the planes
// along its first two lines; 1 when the user broke.
std::int32_t constrain_centre_marks();
// The four leg points of an angular dimension made POINTs on their leg
// planes and on the circles about the vertex through them (a point at the
// vertex on its leg plane only); a bad index changes nothing.
void constrain_angular_dimension(std::int32_t index);

// The first block line end within tol of p: of the centre marks, else of
// the radius and diameter dimensions (entity, line from 0, end 1 for the
// line's start and 2 for its end); none when nothing lies there.
std::optional<EntityLink> find_line_end_near(Vec3 p, double tol);
// The same over the radius and diameter dimensions only.
std::optional<EntityLink> find_radial_line_end_near(Vec3 p, double tol);

}  // namespace kv
