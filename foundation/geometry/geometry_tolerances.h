// The module-wide active tolerances: the one record that the geometry
// predicates and the model's value-table searches read at the moment of each
// call. The settings apply step and the load pipeline assign them; readers
// never keep a copy.
#pragma once

namespace kv {

struct GeometryTolerances {
    // The active lower length tolerance (LO_LENGTH_TOL).
    double lo_length = 1e-5;
    // The active length tolerance (UP_LENGTH_TOL); never below lo_length.
    double up_length = 1e-5;
    // Sine of the active angle tolerance: the per-component bound of the
    // parallelism tests of axes, planes and lines.
    double angle_sine = 0.0175;
    // Length tolerance of the incidence predicates (points_equal, point_on_*).
    double geometry_tolerance = 1e-5;
};

GeometryTolerances& geometry_tolerances();
// Back to the values the module starts with.
void reset_geometry_tolerances();

}  // namespace kv
