// Vector operations. The summation orders below are deliberate: they decide
// the last bit of results that callers compare exactly.
#include "foundation/geometry/vectors.h"

#include <cmath>

#include "foundation/geometry/plane_geometry.h"

namespace kv {

namespace {
// Supplies the vector arithmetic as functions whose results depend on their arguments alone.
// vec_length, vec_normalize and vec_dot_snapped lie beneath the angle and direction tests, so a
// change in their rounding reaches those as well. normal_towards_point calls
// project_point_to_plane, which is itself built on these operations, so the two modules depend on
// each other.
constexpr double kArbitraryAxisLimit = 0.015625;  // 1/64
}

Vec3 vec_zero() { return {}; }

Vec3 make_vec(double x, double y, double z) { return {x, y, z}; }

double vec_length(Vec3 v) { return std::sqrt(v.y * v.y + v.z * v.z + v.x * v.x); }

Vec3 vec_normalize(Vec3 v) {
    const double len = vec_length(v);
    // `!(len > 0)` also catches NaN: such a vector is returned as it came.
    if (!(len > 0.0) || len == 1.0) return v;
    const double r = 1.0 / len;
    return {v.x * r, v.y * r, v.z * r};
}

Vec3 vec_scale(Vec3 v, double s) { return {s * v.x, s * v.y, s * v.z}; }

Vec3 vec_add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

Vec3 vec_from_to(Vec3 a, Vec3 b) { return {b.x - a.x, b.y - a.y, b.z - a.z}; }

Vec3 vec_sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vec3 midpoint(Vec3 a, Vec3 b) { return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5, (a.z + b.z) * 0.5}; }

Vec3 vec_cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

double vec_dot(Vec3 a, Vec3 b) { return (a.y * b.y + a.z * b.z) + a.x * b.x; }

double vec_dot_snapped(Vec3 a, Vec3 b) {
    // Snaps the raw product, not a cosine, so the lengths of a and b affect what counts as zero.
    const double d = vec_dot(a, b);
    return std::fabs(d) <= kDotSnap ? 0.0 : d;
}

double vector_angle(Vec3 a, Vec3 b) {
    const double p = vec_length(a) * vec_length(b);
    // Without a length there is no angle; 0 avoids a division by zero.
    if (p <= 0.0) return 0.0;
    double c = vec_dot_snapped(a, b) / p;
    // Rounding can carry the cosine just past 1, where acos would give NaN.
    if (c > 1.0) {
        c = 1.0;
    } else if (c < -1.0) {
        c = -1.0;
    }
    return std::acos(c) * kDegreesPerRadian;
}

double signed_vector_angle(Vec3 a, Vec3 b, Vec3 ref) {
    // Not divided by the lengths, so a and b must be unit vectors: lengths 2 and 1 at 60 degrees
    // would give a product of 1 and an angle of 0.
    double c = vec_dot_snapped(a, b);
    if (c < -1.0) {
        c = -1.0;
    } else if (c > 1.0) {
        c = 1.0;
    }
    const double g = std::acos(c) * kDegreesPerRadian;
    // unit(a x b) + ref is short exactly when the turn runs against ref.
    const Vec3 s = vec_add(vec_normalize(vec_cross(a, b)), ref);
    return vec_length(s) < 1.0 ? -g : g;
}

Vec3 arbitrary_x_axis(Vec3 n) {
    // Near z, the base changes to y so that the cross product does not shrink towards zero. n =
    // (0,0,1) gives (1,0,0) and n = (1,0,0) gives (0,1,0).
    const bool near_z = std::fabs(n.x) <= kArbitraryAxisLimit && std::fabs(n.y) <= kArbitraryAxisLimit;
    const Vec3 base = near_z ? Vec3{0.0, 1.0, 0.0} : Vec3{0.0, 0.0, 1.0};
    return vec_normalize(vec_cross(base, n));
}

int32_t directions_same(Vec3 a, Vec3 b) {
    const Vec3 u = vec_normalize(a);
    const Vec3 w = vec_normalize(b);
    return (u.x == w.x && u.y == w.y && u.z == w.z) ? 1 : 0;
}

int32_t directions_parallel(Vec3 a, Vec3 b, double tol) {
    const Vec3 u = vec_normalize(a);
    const Vec3 w = vec_normalize(b);
    if (std::fabs(u.x - w.x) <= tol && std::fabs(u.y - w.y) <= tol && std::fabs(u.z - w.z) <= tol) return 1;
    if (std::fabs(w.x + u.x) <= tol && std::fabs(w.y + u.y) <= tol && std::fabs(w.z + u.z) <= tol) return 1;
    return 0;
}

int32_t directions_perpendicular(Vec3 a, Vec3 b, double tol) {
    // tol is in degrees. Normalising first makes the snap act on the cosine.
    const double g = vector_angle(vec_normalize(a), vec_normalize(b));
    return std::fabs(std::fabs(g) - 90.0) <= tol ? 1 : 0;
}

int32_t vectors_parallel_exact(Vec3 a, Vec3 b) {
    // Equal or opposite components answer at once, without the rounding of the angle. A zero
    // vector counts as parallel to anything finite, its angle being 0.
    if (a.x == b.x && a.y == b.y && a.z == b.z) return 1;
    if (-b.x == a.x && -b.y == a.y && -b.z == a.z) return 1;
    const double g = std::fabs(vector_angle(a, b));
    return (g == 0.0 || g == 180.0) ? 1 : 0;
}

Vec3 vec_perpendicular_part(Vec3 p, Vec3 q, Vec3 n) {
    const Vec3 u = vec_normalize(n);
    // Leaves q - p without its part along n: q - p = (1,2,3) with n along z gives (1,2,0).
    return vec_cross(u, vec_cross(vec_sub(q, p), u));
}

Vec3 perpendicular_from_line(Vec3 a, Vec3 d, Vec3 c) {
    const Vec3 v = vec_perpendicular_part(c, a, d);
    return {-v.x, -v.y, -v.z};
}

Vec3 normal_towards_point(Vec3 p, Vec3 q, Vec3 n) {
    const Vec3 g = vec_sub(p, project_point_to_plane(p, q, n));
    // When p lies on the plane neither side is preferred, and n comes back as given, not
    // normalised.
    return vec_length(g) == 0.0 ? n : vec_normalize(g);
}

Vec3 oriented_normal(Vec3 a, Vec3 b, Vec3 reference) {
    const Vec3 ab = vec_cross(a, b);
    const Vec3 ba = vec_cross(b, a);
    return vector_angle(ab, reference) < vector_angle(ba, reference) ? ab : ba;
}

void trace_vec_length(Vec3 v) { (void)vec_length(v); }
void trace_vec(Vec3) {}
void trace_axis(const Axis&) {}

}  // namespace kv
