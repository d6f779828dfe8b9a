// Three-component points and vectors and the pure operations on them.
// Every geometric computation of the module goes through these; the 1e-9 dot
// snap and the "leave unit and zero vectors alone" normalisation are relied on
// bit for bit by the evaluators above.
#pragma once

#include <cstdint>

namespace kv {

struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct Axis;

// Dot products at or below this magnitude count as exactly zero wherever they
// decide an angle, a plane distance or an intersection.
inline constexpr double kDotSnap = 1e-9;
inline constexpr double kDegreesPerRadian = 57.29577951308232;
inline constexpr double kRadiansPerDegree = 0.017453292519943295;

Vec3 vec_zero();
Vec3 make_vec(double x, double y, double z);
double vec_length(Vec3 v);
Vec3 vec_normalize(Vec3 v);
Vec3 vec_scale(Vec3 v, double s);
Vec3 vec_add(Vec3 a, Vec3 b);
Vec3 vec_from_to(Vec3 a, Vec3 b);
Vec3 vec_sub(Vec3 a, Vec3 b);
Vec3 midpoint(Vec3 a, Vec3 b);
Vec3 vec_cross(Vec3 a, Vec3 b);
double vec_dot(Vec3 a, Vec3 b);
double vec_dot_snapped(Vec3 a, Vec3 b);
double vector_angle(Vec3 a, Vec3 b);
double signed_vector_angle(Vec3 a, Vec3 b, Vec3 ref);
Vec3 arbitrary_x_axis(Vec3 n);
int32_t directions_same(Vec3 a, Vec3 b);
int32_t directions_parallel(Vec3 a, Vec3 b, double tol);
int32_t directions_perpendicular(Vec3 a, Vec3 b, double tol);
int32_t vectors_parallel_exact(Vec3 a, Vec3 b);
Vec3 vec_perpendicular_part(Vec3 p, Vec3 q, Vec3 n);
Vec3 perpendicular_from_line(Vec3 a, Vec3 d, Vec3 c);
Vec3 normal_towards_point(Vec3 p, Vec3 q, Vec3 n);
// Of a x b and b x a, the one nearer in angle to the reference direction
// (b x a on a tie): a normal across two directions whose sense does not
// depend on the order in which they were drawn.
Vec3 oriented_normal(Vec3 a, Vec3 b, Vec3 reference);

// Tracing hooks kept for the call sites that use them; they do nothing.
void trace_vec_length(Vec3 v);
void trace_vec(Vec3 v);
void trace_axis(const Axis& a);

}  // namespace kv
