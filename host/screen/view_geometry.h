// Small 3D geometry for showing a drawing: points, the arbitrary-axis rule
// that gives an entity's (or a view's) own axes from its normal, and the
// mapping of world points to a viewport's screen units.
#pragma once

#include <array>
#include <cmath>

namespace host {

struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(double k) const { return {x * k, y * k, z * k}; }
    double dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3 cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    double length() const { return std::sqrt(dot(*this)); }
    Vec3 unit() const;
    static Vec3 from(const std::array<double, 3>& a) { return {a[0], a[1], a[2]}; }
};

// An orthonormal frame: origin and axes, mapping local coordinates to world.
struct Frame {
    Vec3 origin;
    Vec3 x_axis{1, 0, 0};
    Vec3 y_axis{0, 1, 0};
    Vec3 z_axis{0, 0, 1};

    Vec3 to_world(const Vec3& p) const { return origin + x_axis * p.x + y_axis * p.y + z_axis * p.z; }
    Vec3 to_local(const Vec3& p) const {
        const Vec3 d = p - origin;
        return {d.dot(x_axis), d.dot(y_axis), d.dot(z_axis)};
    }
};

// The frame of an object coordinate system with the given normal (the
// arbitrary-axis rule); a zero normal counts as +Z.
Frame ocs_frame(const Vec3& normal);
// The current UCS from its origin and X/Y directions.
Frame ucs_frame(const Vec3& origin, const Vec3& x_dir, const Vec3& y_dir);

// One viewport's view: world points to screen units (origin lower left,
// y up) of a width x height area.
class ViewTransform {
public:
    ViewTransform(const Vec3& centre_wcs, double view_height, const Vec3& direction, double width, double height);
    std::array<double, 2> to_screen(const Vec3& wcs) const;
    double width() const { return width_; }
    double height() const { return height_; }
    double scale() const { return scale_; }

private:
    Frame dcs_;
    double cx_ = 0.0;
    double cy_ = 0.0;
    double scale_ = 1.0;
    double width_ = 0.0;
    double height_ = 0.0;
};

// Cuts a segment to the rectangle [0,w] x [0,h]; false when nothing is left.
bool clip_segment(double w, double h, double& x1, double& y1, double& x2, double& y2);

}  // namespace host
