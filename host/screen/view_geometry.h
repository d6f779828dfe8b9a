// The mapping of world points to a viewport's screen units, and clipping
// to the viewport.
#pragma once

#include "host/geom/frame.h"

#include <array>

namespace host {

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
