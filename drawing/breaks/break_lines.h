// Arcs at break lines: the arcs of a drawn break line (a lens of two arcs
// between the same two points and a third arc going on from one of them,
// all their chords on one line) are no faces of the part; each is redefined
// by its own two end points so that it only follows them.
#pragma once

#include <cstdint>

#include "foundation/geometry/vectors.h"
#include "model/refs/object_ref.h"

namespace kv {

// How the step finds the arcs that share an end: through an index of the
// arcs by end point, or by trying every later arc (the plain walk, kept to
// check the index against). Both give the same triples and gate counts.
enum class ArcWalk { Indexed, Full };

// Load step: the number of break-line triples of arcs redefined (the
// indexed walk).
std::int32_t constrain_arcs_to_break_lines();
// The step with the walk chosen.
std::int32_t constrain_arcs_to_break_lines_by(ArcWalk walk);

// 1 when both arcs have both end points and an end point of a is one of b's.
int arcs_share_end_point(ObjectRef a, ObjectRef b);
// 1 when both arcs have both end points and join the same two points, in
// the same or the crossed order.
int arcs_share_both_ends(ObjectRef a, ObjectRef b);
// 1 when c and b both lie within tol of the line through a and d; when a
// and d are one point, of the line through a and b (never when all three
// are).
int chords_collinear(double tol, Vec3 a, Vec3 b, Vec3 c, Vec3 d);
// Each of the three arcs defined by its own start and end points.
void define_arcs_by_end_points(ObjectRef a, ObjectRef b, ObjectRef c);

}  // namespace kv
