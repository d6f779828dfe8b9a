// Drill points: the cone at the end of a drilled hole in section, drawn as
// two flank lines of equal length mirrored about the hole's centre line, and
// the truncated cone between two diameters. A recognised cone's end points
// are put where its wall planes meet the planes across the axis, its wall
// planes are kept symmetric about the centre plane and its depth planes are
// tied to each other.
#pragma once

#include <cstdint>

#include "foundation/geometry/axes.h"
#include "model/refs/object_ref.h"

namespace kv {

// Load step: the number of cones recognised; 0 when both passes are off,
// or with fewer than two ordinary lines or no centre line.
std::int32_t find_drill_points();

// The passes over the ordinary lines (a) and the centre lines (b), counted
// arrays indexed from 1; an ordinary line taken by a cone is made null. Each
// does nothing unless its option is on and there are two ordinary lines.
std::int32_t find_cone_tips(std::int32_t count_a, ObjectRef* lines_a, std::int32_t count_b, const ObjectRef* lines_b);
std::int32_t find_cone_frustums(std::int32_t count_a, ObjectRef* lines_a, std::int32_t count_b,
                                const ObjectRef* lines_b);

// The taper case: which value of a cone no dimension fixes (20, 30 or 40),
// from the entity indexes of the depth, inner diameter, diameter, base plane
// and near level plane values (0 for none).
std::int32_t choose_taper_case(std::int32_t mode, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                               std::int32_t e);

// 1 when plane a's point lies the value item's current value from plane b
// (either side), within UP_LENGTH_TOL.
std::int32_t value_equals_distance(ObjectRef item, const PlaneValue& a, const PlaneValue& b);

}  // namespace kv
