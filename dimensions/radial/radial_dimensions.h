// Radius and diameter dimensions: the size a dimension is read with, the
// cylinder it is fitted to, and its points as the model changes.
#pragma once

#include <cstdint>

#include "foundation/geometry/vectors.h"
#include "model/refs/object_ref.h"

namespace kv {

// Measure a read dimension from its groups 10 and 15 and its leader length;
// one of no size is marked deleted.
void read_radius_dimension(std::int32_t index, Vec3 group_10, Vec3 group_15, double leader_length);
void read_diameter_dimension(std::int32_t index, Vec3 group_10, Vec3 group_15, double leader_length);
// The first CYLINDER object in registry order whose value (as evaluated)
// has the radius within UP_LENGTH_TOL and an axis passing within it of the
// centre; null when none has, or the user breaks off the search.
ObjectRef matching_cylinder(Vec3 centre, double radius);
// Fit a dimension to its cylinder (the load stage, per record).
void load_radius_dimension(std::int32_t index);
void load_diameter_dimension(std::int32_t index);

// The current points of a radius dimension as the model now sizes and
// places its cylinder: the centre, the point on the arc, the text point and
// the line end (where the radial line meets the text's baseline, else the
// arc point). 1 when computed; 0 for a bad index or a record without its
// definition points.
int radius_dimension_points(std::int32_t index, Vec3* centre, Vec3* arc_point, Vec3* text, Vec3* line_end);
// The same for a diameter dimension: its two ends, the centre between them,
// the text point and the line end.
int diameter_dimension_points(std::int32_t index, Vec3* first_end, Vec3* centre, Vec3* second_end, Vec3* text,
                              Vec3* line_end);

// Before a dimension is written back: the host's DIMCEN set from the centre
// mark its block drew (a diameter dimension also takes its current diameter
// as its size). 1 when done.
int update_radius_centre_mark(std::int32_t index);
int update_diameter_centre_mark(std::int32_t index);

}  // namespace kv
