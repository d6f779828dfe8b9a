// Small line and plane helpers shared by the point, line, plane and cylinder
// evaluators: building plane and line values, where two planes meet, nearest
// points of two lines, parameters along a line, and pick proximity to arcs.
#pragma once

#include <cstdint>

#include "foundation/geometry/axes.h"

namespace kv {

struct ArcRecord;
struct CylinderRecord;

PlaneValue null_plane();
PlaneValue make_plane(Vec3 p, Vec3 n);
PlaneValue plane_from_two_points(Vec3 a, Vec3 b);
LineValue segment_from_two_points(Vec3 a, Vec3 b);
LineValue plane_intersection_line(const PlaneValue& a, const PlaneValue& b);
// Directions are normalised here, so callers may pass a line as point and
// (unnormalised) chord. Nearly parallel lines are answered as parallel.
void nearest_points_of_lines(const LineValue& a, const LineValue& b, Vec3& qa, Vec3& qb, double& distance,
                             int32_t& found);
Vec3 line_point_at_parameter(const LineValue& line, double t);
double line_parameter_of_point(const LineValue& line, Vec3 p);
int32_t lines_coincide(const LineValue& a, const LineValue& b, double tol);
int32_t axes_at_distance(const LineValue& line, const CylinderRecord& cylinder);
double line_cylinder_gap(const LineValue& line, const CylinderRecord& cylinder);
double segment_distance(const LineValue& pick, const ArcRecord& arc);
double line_circle_arc_distance(const LineValue& pick, const ArcRecord& arc);
double line_arc_centre_distance(const LineValue& pick, const ArcRecord& arc);

}  // namespace kv
