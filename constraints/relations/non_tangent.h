// Pairs of parallel planes on either side of an arc or a dimension's two
// surfaces, related without a tangency. The number of relations made.
#pragma once

#include <cstdint>
#include <vector>

#include "model/refs/object_ref.h"

namespace kv {

class EntityBoxes;

// How the walk for the planes cutting an arc visits the entity table: only
// the records whose place lets them cut it, or every record.
enum class NonTangentWalk { ByPlace, Full };

std::int32_t constrain_non_tangent(NonTangentWalk walk = NonTangentWalk::ByPlace);

// Pairs the candidate planes of the counted list (elements 1..count) that
// lie exactly parallel and symmetric about the arc's centre; the entries of
// a pair built are replaced by the null reference. The number of pairs.
std::int32_t pair_symmetric_planes(ObjectRef arc, std::int32_t count, ObjectRef* list);

// The symmetric relation of two planes about the plane through the arc's
// centre: 1 when it was built (or stood already), else 0.
std::int32_t constrain_symmetric_planes(ObjectRef arc, ObjectRef p1, ObjectRef p2);

// Appends to the list (kept from element 1; element 0 is not used) the
// planes that cut the arc: a linear dimension's surface whose point lies on
// the arc and whose extension line is not tangent there (with the other
// surface when it lies as far on the other side), a line's plane when the
// line meets the arc without touching it, and the line's end planes when
// its ends lie on the circle. Each plane once. With boxes, only the records
// whose box meets the arc's are asked (the others pass the loop gate); else
// every record.
void collect_cutting_planes(ObjectRef arc, std::vector<ObjectRef>* list, const EntityBoxes* boxes = nullptr);

// 1 when both are PLANEs whose normals are exactly parallel or opposite.
std::int32_t planes_parallel_exact(ObjectRef a, ObjectRef b);

// The first entry after entry i of the counted list exactly parallel to it:
// its position (0 when none), with entry i in p1 and it in p2.
std::int32_t find_parallel_partner(std::int32_t count, std::int32_t i, const ObjectRef* list, ObjectRef* p1,
                                   ObjectRef* p2);

// 1 when p1 and p2 are two PLANEs whose signed distances from the arc's
// centre cancel within UP_LENGTH_TOL.
std::int32_t planes_symmetric_about_arc(ObjectRef arc, ObjectRef p1, ObjectRef p2);

// 1 when the dimension's extension line on side `which` (1: surface_1 and
// its point of group 13; 2: surface_2 and group 14) is tangent to the arc
// at that point. The code names the caller and is not read.
std::int32_t extension_plane_tangent_at_point(std::int32_t code, ObjectRef arc, std::int32_t index, std::int32_t which);

// 1 when the two curves share an end point or an end of one lies on the
// other.
std::int32_t curves_meet(ObjectRef a, ObjectRef b);

// 1 when the point's position lies on the LINE, ARC or SPLINE.
std::int32_t point_on_curve(ObjectRef curve, ObjectRef point);

// The arc's centre put on the planes through it that meet at its start
// point, or, for a full circle, on the plane through it square to p1.
void attach_centre_to_radial_planes(ObjectRef arc, ObjectRef p1);

}  // namespace kv
