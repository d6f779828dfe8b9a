// The host's one 3D vector: points, directions and normals of entities, the
// UCS and the view, in whichever coordinate system the caller is working.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>

namespace host {

struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr Vec3() = default;
    constexpr Vec3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    // Points of system variables and command answers are held as arrays.
    constexpr Vec3(const std::array<double, 3>& a) : x(a[0]), y(a[1]), z(a[2]) {}

    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(double k) const { return {x * k, y * k, z * k}; }
    bool operator==(const Vec3&) const = default;
    double dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3 cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    double length() const { return std::sqrt(dot(*this)); }
    // The vector scaled to length one; the zero vector when it has no
    // direction (zero, or not finite).
    Vec3 unit() const;
    bool finite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

    // Coordinates by index, as group codes name them (10, 20, 30 are 0, 1, 2).
    double& operator[](std::size_t i) { return i == 0 ? x : i == 1 ? y : z; }
    double operator[](std::size_t i) const { return i == 0 ? x : i == 1 ? y : z; }

    static Vec3 from(const std::array<double, 3>& a) { return {a[0], a[1], a[2]}; }
    static Vec3 from(const double* p) { return {p[0], p[1], p[2]}; }
    void copy_to(double* p) const {
        p[0] = x;
        p[1] = y;
        p[2] = z;
    }
};

}  // namespace host
