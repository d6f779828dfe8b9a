// Point surfaces: the angle planes and planes each point lies on, and their
// order.
//
// A POINT of the model is built where its first three members meet
// (construction -2008). The load steps here give every point three defining
// surfaces, attach points to the angle planes they lie on, and put the
// surfaces of a point with more than three in an order that picks the three
// that define it and makes the others depend on the point. Points on a
// cylinder, an arc, a line, a curves chain and of construction -2113 are
// never touched.
#pragma once

#include <cstdint>
#include <span>

#include "drawing/attach/dimension_point_attachment.h"
#include "model/refs/object_ref.h"

namespace kv {

// The attachment of the dimension points to their planes before the
// reorder. The default is the real attachment; tests put their own in.
struct PointSurfaceServices {
    // Every dimension's definition points attached to its planes; the break
    // state (0 when it ran to the end).
    std::int32_t (*attach_dimension_points_to_planes)() = kv::attach_dimension_points_to_planes;
};
PointSurfaceServices& point_surface_services();

// Load step: every point given its three defining surfaces; 1 when the user
// broke.
std::int32_t add_planes_to_points();
// A point with no surface gets the three axis planes through it (a centre
// mark's centre excepted); a point on two planes gets a third plane normal
// to both.
void add_planes_to_point(ObjectRef point);

// Load step: every point attached to the angle planes it lies on.
void add_angles_to_points();
// 1 when the point may be attached to the angle plane: the plane does not
// depend on it, its saved position lies on the plane's saved value within
// UP_LENGTH_TOL and none of its members is the plane or a cylinder.
std::int32_t point_fits_angle_plane(ObjectRef angle_plane, ObjectRef point);

// Load step: the dimension points attached to their planes, the turning
// points of angle planes given an axis plane, and the surfaces of every point
// reordered; 1 when the user broke.
std::int32_t reorder_point_surfaces();
// The turning point of an angle plane (not a right angle) with two
// independent planes and a dependent one gets the plane normal to the two;
// 1 when the user broke.
std::int32_t add_axis_planes_to_angle_points();
// Puts the members of a point in the order that makes its first three the
// defining ones; the later surfaces are made to depend on the point.
void reorder_surfaces_of_point(ObjectRef point);
// 1 when the surface depends, through the constructions of its members, on
// one of the listed members (the point being reordered's). Depth 0 starts a
// new search.
std::int32_t surface_depends_on_point_members(std::int32_t depth, ObjectRef surface,
                                              std::span<const ObjectRef> members);
// A plane without construction is made to go through the point, an offset
// item without construction to measure the point's distance from the plane's
// base; what closes a dependency cycle is detached again.
void reorder_plane_dependency(ObjectRef plane, ObjectRef point);
// 1 when a dimension record measures from the object (its first surface).
std::int32_t is_referenced_by_dimension(ObjectRef object);

}  // namespace kv
