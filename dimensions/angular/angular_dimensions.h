// Angular dimensions in the model: leg planes and an angle value item that
// measures or drives them.
#pragma once

#include <array>
#include <cstdint>

#include "dimensions/points/definition_points.h"
#include "foundation/geometry/axes.h"
#include "model/refs/object_ref.h"

namespace kv {

// Builds or completes the dimension: its leg planes, its ANGULAR value item
// (turning the second leg plane where it is free to turn, else measured
// between the legs), its direction and the arc data the write-back uses.
// Every call leaves the record with a value item.
void build_angular_dimension(std::int32_t index);

// Makes the two leg planes through the vertex (n: the normal of the
// dimension plane), puts the leg points of codes 3 and 4 on the first one and
// stores the signed angle between the legs as the record's size. Parallel
// legs store no plane. A bad index changes nothing.
void make_angular_leg_planes(std::int32_t index, Vec3 n);

// A new ANGULAR item by which plane B turns from plane A about the vertex
// (measured between them where B cannot turn); null when B is no free PLANE.
ObjectRef make_angular_value_item(ObjectRef a, ObjectRef b, ObjectRef dimension_plane, double angle,
                                  std::int32_t index);

// The item's value from the (rebuilt) legs: the angle between them, or its
// complement to 360 for a three-point dimension whose arc lies outside them;
// the direction flag follows.
void fix_angular_value(std::int32_t index, ObjectRef item);

// Writes the definition point of the code (0, 3, 4, 5, 6, 8) into its slot;
// nothing for other codes, types or a bad index.
void set_angular_dimension_point(std::int32_t index, DimensionPointCode code, Vec3 p);

// 0 when B's chain of turned planes leads to a plane aligned with A (an angle
// item between them would close a loop), else 1.
int angle_chain_independent(ObjectRef a, ObjectRef b);

// 1 when B is already another angular dimension's turned leg (aligned with
// it), or lies along a line through the part origin while the vertex is away
// from the origin; else 0.
int leg_plane_taken(ObjectRef b, Vec3 vertex);

// The PLANE through axis.point with the normal axis.direction: an existing one
// that coincides, else a new one (a normal component of exactly -1 made +1).
ObjectRef find_or_create_leg_plane(const Axis& axis);

// Which angle at the vertex the arc point p lies in: 1 between the legs
// (towards the leg points m1 and m2), 2 and 4 the side angles, 3 the opposite
// one; 0 when none.
std::int32_t angular_arc_quadrant(Vec3 p, Vec3 vertex, Vec3 m1, Vec3 m2, const PlaneValue& plane_1,
                                  const PlaneValue& plane_2);

// 1 when p lies on the side of the midpoint of X and Y for both planes (on a
// plane counts as inside), else 0.
int point_between_planes(Vec3 p, Vec3 x, Vec3 y, const PlaneValue& plane_a, const PlaneValue& plane_b);

// Of a x b and b x a, the one nearer in angle to the normal of the UCS
// frame's first plane (b x a on a tie).
Vec3 oriented_normal(Vec3 a, Vec3 b);

// *flag := 1 (and the arc in quadrant 3) when a two-line dimension's value is
// above 180 degrees, so that the writer draws it by three points; else 0.
// 1, or 0 for a bad index.
int check_angle_over_180(std::int32_t index, std::int32_t* flag);

// 1 when the leg point of leg n (code 4 for leg 1, code 5 for leg 2) lies
// more than 120 degrees from the leg's direction, seen from the vertex;
// 0 otherwise and for another n.
int leg_point_reversed(std::int32_t index, int n);

// The points of the dimension as the drawing holds them (groups 10, 11, 13,
// 14, 15 and 16, in this order), its form (2 for two lines, 5 for three
// points) and its arc quadrant; the outputs are left when the drawing cannot
// be read. 1.
int angular_arc_geometry(std::int32_t index, std::array<Vec3, 6>* points, std::int32_t* quadrant, std::int32_t* form);

}  // namespace kv
