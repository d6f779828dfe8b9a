// The module-wide tolerances that the geometry predicates read at the moment
// of each call. The settings apply step and the load pipeline assign them;
// geometry code only reads them.
#pragma once

namespace kv {

struct GeometryTolerances {
  // Length tolerance of the incidence predicates (points_equal, point_on_*).
  double geometry_tolerance = 1e-5;
  // The active lower length tolerance (LO_LENGTH_TOL) as last applied.
  double length_tolerance = 1e-5;
  // Sine of the active angle tolerance: the per-component bound of the
  // parallelism tests of axes, planes and lines.
  double angle_sine = 0.0175;
};

GeometryTolerances& geometry_tolerances();
// Back to the values the module starts with.
void reset_geometry_tolerances();

}  // namespace kv
