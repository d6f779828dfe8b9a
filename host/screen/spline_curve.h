// Splines as the curves they describe: the B-spline (rational when weights
// are given) of a control polygon and a knot vector, sampled into points.
#pragma once

#include "host/screen/view_geometry.h"

#include <vector>

namespace host {

// Points along the curve, about `per_span` of them for each knot span.
// When the knots do not fit the control points (count must be points +
// degree + 1, not decreasing), the knots are replaced by a clamped uniform
// vector; fewer than two points give the points themselves.
std::vector<Vec3> sample_bspline(int degree, std::vector<double> knots, const std::vector<Vec3>& control,
                                 const std::vector<double>& weights, int per_span = 16);

}  // namespace host
