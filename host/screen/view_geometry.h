// The mapping of world points to a viewport's screen units, and clipping
// to the viewport.
#pragma once

#include "host/geom/frame.h"

#include <algorithm>
#include <array>

namespace host {

// One viewport's view: world points to screen units (origin lower left,
// y up) of a width x height area.
class ViewTransform {
public:
    ViewTransform(const Vec3& centre_wcs, double view_height, const Vec3& direction, double width, double height);
    std::array<double, 2> to_screen(const Vec3& wcs) const {
        const Vec3 p = dcs_.to_local(wcs);
        return {width_ / 2.0 + (p.x - cx_) * scale_, height_ / 2.0 + (p.y - cy_) * scale_};
    }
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
// Inline: the screen cuts every vector of a picture with it.
inline bool clip_segment(double w, double h, double& x1, double& y1, double& x2, double& y2) {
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
