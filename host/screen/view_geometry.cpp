// Frames and the world-to-screen mapping used by the screen and slides.
#include "host/screen/view_geometry.h"

#include <algorithm>

namespace host {

Vec3 Vec3::unit() const {
    const double len = length();
    return len > 1e-300 ? Vec3{x / len, y / len, z / len} : Vec3{0, 0, 0};
}

Frame ocs_frame(const Vec3& normal) {
    Vec3 n = normal.unit();
    if (n.length() == 0.0) n = {0, 0, 1};
    constexpr double kLimit = 1.0 / 64.0;
    const Vec3 ax = (std::fabs(n.x) < kLimit && std::fabs(n.y) < kLimit) ? Vec3{0, 1, 0}.cross(n).unit()
                                                                          : Vec3{0, 0, 1}.cross(n).unit();
    return Frame{{0, 0, 0}, ax, n.cross(ax).unit(), n};
}

Frame ucs_frame(const Vec3& origin, const Vec3& x_dir, const Vec3& y_dir) {
    Vec3 x = x_dir.unit();
    if (x.length() == 0.0) x = {1, 0, 0};
    Vec3 z = x.cross(y_dir).unit();
    if (z.length() == 0.0) z = {0, 0, 1};
    return Frame{origin, x, z.cross(x).unit(), z};
}

ViewTransform::ViewTransform(const Vec3& centre_wcs, double view_height, const Vec3& direction, double width,
                             double height)
    : dcs_(ocs_frame(direction)), width_(width), height_(height) {
    const Vec3 c = dcs_.to_local(centre_wcs);
    cx_ = c.x;
    cy_ = c.y;
    scale_ = view_height > 0.0 && height > 0.0 ? height / view_height : 1.0;
}

std::array<double, 2> ViewTransform::to_screen(const Vec3& wcs) const {
    const Vec3 p = dcs_.to_local(wcs);
    return {width_ / 2.0 + (p.x - cx_) * scale_, height_ / 2.0 + (p.y - cy_) * scale_};
}

bool clip_segment(double w, double h, double& x1, double& y1, double& x2, double& y2) {
    // Liang-Barsky against the four edges.
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1, w - x1, y1, h - y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) return false;
    }
    const double ox = x1, oy = y1;
    x1 = ox + t0 * dx;
    y1 = oy + t0 * dy;
    x2 = ox + t1 * dx;
    y2 = oy + t1 * dy;
    return true;
}

}  // namespace host
