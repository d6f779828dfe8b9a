// 3x3 matrices and the rotation built from an axis and an angle (Rodrigues'
// formula). Matrices are row-major and applied to row vectors (v * M); a
// positive angle turns counter-clockwise about the axis direction.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/geometry/vectors.h"

namespace kv {

struct Matrix3 {
    std::array<std::array<double, 3>, 3> m{};
};

// Same layout; a separate name marks a matrix meant as a rotation.
struct RotationMatrix {
    std::array<std::array<double, 3>, 3> m{};
};

Matrix3 matrix_identity();
Matrix3 outer_product(Vec3 a, Vec3 b);
Matrix3 matrix_scale(const Matrix3& m, double s);
Matrix3 matrix_add(const Matrix3& a, const Matrix3& b);
Vec3 matrix_times_vec(Vec3 v, const Matrix3& m);

// The axis point is accepted for the callers' symmetry and not used: the
// rotation is about the direction only; rotate_about_centre adds the centre.
RotationMatrix rotation_matrix(Vec3 axis_point, Vec3 d, double radians);
Vec3 transform_direction(Vec3 v, const RotationMatrix& r);
Vec3 rotate_direction_about_axis(Vec3 v, Vec3 axis_point, Vec3 axis_direction, double degrees);
Vec3 rotate_about_centre(Vec3 p, const Axis& axis, const RotationMatrix& r);
Vec3 rotate_point_about_axis(Vec3 p, Vec3 axis_point, Vec3 axis_direction, double degrees);

// Marker sizes per units code; nothing in the module reads them.
void default_marker_sizes(int32_t units_code);

}  // namespace kv
