// The world-to-screen mapping used by the screen and slides.
#include "host/screen/view_geometry.h"

#include <algorithm>

namespace host {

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
    // A segment with both ends in the rectangle keeps 0 and 1 through the
    // edges: most of a picture is seen whole.
    const bool inside = x1 >= 0.0 && x1 <= w && x2 >= 0.0 && x2 <= w && y1 >= 0.0 && y1 <= h && y2 >= 0.0 && y2 <= h;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1, w - x1, y1, h - y1};
    for (int i = 0; i < 4 && !inside; ++i) {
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
