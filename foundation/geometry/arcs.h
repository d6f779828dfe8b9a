// The arc record: the value of every circle, circular arc, ellipse and
// elliptical arc, with the pure functions that build, compare, measure and
// sample it. Angles are in degrees, counter-clockwise about the record's normal.
#pragma once

#include <cstdint>
#include <span>

#include "foundation/geometry/axes.h"

namespace kv {

struct CylinderRecord;

struct ArcRecord {
    int32_t kind = 1;      // 0 closed (full circle or ellipse), 1 open arc
    double radius1 = 0.0;  // along X, towards ref0
    double radius2 = 0.0;  // along Y, towards ref90; differs from radius1 for an ellipse
    Vec3 centre;
    Vec3 ref0;   // the point at angle 0
    Vec3 ref90;  // the point at angle 90
    Vec3 start;
    Vec3 mid;
    Vec3 end;
};

ArcRecord arc_default();
// Three coincident or collinear points give the degenerate record: kind 1,
// radii 0, every point at p1.
ArcRecord arc_through_three_points(Vec3 p1, Vec3 p2, Vec3 p3);
ArcRecord arc_from_circle(Vec3 centre, Vec3 normal, double radius);
ArcRecord arc_from_circle_axes(Vec3 centre, Vec3 x, Vec3 y, Vec3 normal, double radius);
ArcRecord arc_from_angles(Vec3 centre, Vec3 x, Vec3 y, double radius1, double radius2, double angle1, double angle2);
ArcRecord cylinder_section_in_plane(const CylinderRecord& cylinder, const PlaneValue& plane);
int32_t arcs_equal(const ArcRecord& a, const ArcRecord& b, double tol);
int32_t arc_is_full_circle(const ArcRecord& arc);
void arc_angles(const ArcRecord& arc, double& angle1, double& angle2);
Vec3 arc_point_at_angle(const ArcRecord& arc, double degrees);
double arc_point_fraction(const ArcRecord& arc, Vec3 p);
Vec3 arc_point_at_fraction(const ArcRecord& arc, double fraction);
// Writes min(n, out.size()) points from the start of the sweep to its end.
void arc_to_points(const ArcRecord& arc, int32_t n, std::span<Vec3> out);
void circle_to_points(const ArcRecord& arc, int32_t n, std::span<Vec3> out);
void ellipse_to_points(const ArcRecord& arc, int32_t n, std::span<Vec3> out);
void arc_move_ends(int32_t mode, Vec3 s, Vec3 e, ArcRecord& arc);
int32_t point_on_arc_in_plane(const ArcRecord& arc, const PlaneValue& plane, double tol);
// A distance from the centre below which point_on_arc takes no point as on
// a circle (so that point_on_arc_in_plane turns down every plane whose foot
// lies nearer); 0 where nothing can be ruled out (ellipses, radius 0).
double least_distance_on_arc(const ArcRecord& arc);

}  // namespace kv
