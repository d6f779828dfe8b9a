// Rotation matrices. Summation orders follow the module's long-standing
// results so that turned points compare equal with stored ones.
#include "foundation/geometry/matrices.h"

#include <cmath>

#include "foundation/geometry/axes.h"

namespace kv {

// Builds rotations from an axis direction and an angle, and applies them to directions and points
// held as row vectors. The small matrix operations supply the three terms that rotation_matrix
// sums. A rotation carries no centre, so turning a point means subtracting the centre,
// multiplying, and adding it back.
Matrix3 matrix_identity() {
    Matrix3 r;
    r.m[0][0] = r.m[1][1] = r.m[2][2] = 1.0;
    return r;
}

Matrix3 outer_product(Vec3 a, Vec3 b) {
    const double av[3] = {a.x, a.y, a.z};
    const double bv[3] = {b.x, b.y, b.z};
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = av[i] * bv[j];
    return r;
}

Matrix3 matrix_scale(const Matrix3& m, double s) {
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = m.m[i][j] * s;
    return r;
}

Matrix3 matrix_add(const Matrix3& a, const Matrix3& b) {
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[i][j] + b.m[i][j];
    return r;
}

namespace {
Vec3 row_times(Vec3 v, const std::array<std::array<double, 3>, 3>& m) {
    double out[3];
    // Adds y and z before x, whereas rotate_about_centre starts with x and y. Floating-point sums
    // depend on grouping, so merging the two can change last digits.
    for (int j = 0; j < 3; ++j) out[j] = (v.y * m[1][j] + v.z * m[2][j]) + v.x * m[0][j];
    return {out[0], out[1], out[2]};
}
}  // namespace

Vec3 matrix_times_vec(Vec3 v, const Matrix3& m) { return row_times(v, m.m); }

RotationMatrix rotation_matrix(Vec3, Vec3 d, double radians) {
    const double s = std::sin(radians);
    const double c = std::cos(radians);
    const Matrix3 a = matrix_scale(matrix_identity(), c);
    const Matrix3 b = matrix_scale(outer_product(d, d), 1.0 - c);
    Matrix3 k;
    // The signs suit row vectors, and d must have length 1. For d = (0, 0, 1) and 90 degrees the
    // first row of the sum is about (0, 1, 0), so x turns into y.
    k.m = {{{0.0, d.z, -d.y}, {-d.z, 0.0, d.x}, {d.y, -d.x, 0.0}}};
    const Matrix3 sum = matrix_add(matrix_add(a, b), matrix_scale(k, s));
    return RotationMatrix{sum.m};
}

Vec3 transform_direction(Vec3 v, const RotationMatrix& r) { return row_times(v, r.m); }

Vec3 rotate_direction_about_axis(Vec3 v, Vec3 axis_point, Vec3 axis_direction, double degrees) {
    const RotationMatrix r = rotation_matrix(axis_point, vec_normalize(axis_direction), degrees * kRadiansPerDegree);
    // The result is normalised, so the length of v is lost.
    return vec_normalize(transform_direction(v, r));
}

Vec3 rotate_about_centre(Vec3 p, const Axis& axis, const RotationMatrix& r) {
    // Only the axis point is read; the direction is already contained in r.
    const Vec3 c = axis.point;
    const Vec3 e = vec_sub(p, c);
    const double cv[3] = {c.x, c.y, c.z};
    double out[3];
    for (int j = 0; j < 3; ++j) out[j] = ((e.x * r.m[0][j] + e.y * r.m[1][j]) + e.z * r.m[2][j]) + cv[j];
    return {out[0], out[1], out[2]};
}

Vec3 rotate_point_about_axis(Vec3 p, Vec3 axis_point, Vec3 axis_direction, double degrees) {
    const Vec3 d = vec_normalize(axis_direction);
    const RotationMatrix r = rotation_matrix(axis_point, d, degrees * kRadiansPerDegree);
    return rotate_about_centre(p, Axis{axis_point, d}, r);
}

void default_marker_sizes(int32_t) {}

}  // namespace kv
