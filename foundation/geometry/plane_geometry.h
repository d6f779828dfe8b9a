// Point, line and plane geometry: plane distances, the point common to three
// planes, where lines meet planes, circles and cylinders, and the incidence
// predicates that measure against the module's geometry tolerance.
#pragma once

#include <cstdint>

#include "foundation/geometry/axes.h"
#include "foundation/geometry/vectors.h"

namespace kv {

struct ArcRecord;
struct CylinderRecord;
struct CurveRecord;

double signed_plane_distance(Vec3 p, Vec3 q, Vec3 n);
double point_distance(Vec3 a, Vec3 b);
double point_line_distance(Vec3 p, Vec3 a, Vec3 d);
double cylinder_surface_distance(Vec3 p, const CylinderRecord& cylinder);
Vec3 point_along(Vec3 p, Vec3 v, double t);
Vec3 offset_point(Vec3 p, Vec3 d, double t);
Vec3 project_point_to_plane(Vec3 p, Vec3 q, Vec3 n);
Vec3 plane_foot_of_point(Vec3 p, Vec3 q, Vec3 n);
Vec3 project_along_normal(Vec3 a, Vec3 b, Vec3 c);
Vec3 mirror_point_in_plane(Vec3 p, Vec3 q, Vec3 n);

// The common point of three planes. When the normals are dependent there is no
// single point and the answer is nB x nC, a direction; callers that must tell
// the two apart pass `found` (1 for a point, 0 for the dependent case).
Vec3 three_plane_intersection(const PlaneValue& a, const PlaneValue& b, const PlaneValue& c, int32_t* found = nullptr);
Vec3 line_plane_intersection(const PlaneValue& plane, const LineValue& line, int32_t& found);

int32_t circle_circle_case(const PlaneValue& plane, const CylinderRecord& c1, const CylinderRecord& c2, double tol);
int32_t circle_circle_intersection(const PlaneValue& plane, const CylinderRecord& c1, const CylinderRecord& c2,
                                   Vec3& p1, Vec3& p2);
int32_t line_cylinder_intersection(const LineValue& line, const CylinderRecord& cylinder, Vec3& p1, Vec3& p2);
int32_t line_arc_intersection(const PlaneValue& plane, const ArcRecord& arc, Vec3& p1, Vec3& p2);
// `found` is only ever set to 1; the caller initialises it.
Vec3 line_hits_arc(const LineValue& line, const ArcRecord& arc, int32_t& found);

int32_t points_equal_tol(Vec3 a, Vec3 b, double tol);
int32_t points_equal(Vec3 a, Vec3 b);
int32_t point_within_span(Vec3 a, Vec3 b, Vec3 c);
int32_t point_on_segment_tol(Vec3 p, Vec3 a, Vec3 d, double tol);
int32_t point_on_segment(Vec3 p, Vec3 a, Vec3 d);
int32_t point_on_polyline(Vec3 p, const CurveRecord& curve);
int32_t point_on_arc_tol(Vec3 p, const ArcRecord& arc, double tol);
int32_t point_on_arc(Vec3 p, const ArcRecord& arc);
int32_t point_on_plane(Vec3 p, const PlaneValue& plane);
int32_t point_on_cylinder(Vec3 p, const CylinderRecord& cylinder);

}  // namespace kv
