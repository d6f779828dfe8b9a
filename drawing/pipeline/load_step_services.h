// What the load's steps ask of the dimension and constraint layers: the
// dimension load stage and the dimension steps between the readers and the
// summary, and the constraint steps. Each layer installs its steps at the
// module's initialisation; a step left at its default does nothing and adds
// nothing to the counts.
#pragma once

#include <cstdint>

namespace kv {

struct LoadDimensionServices {
    // Empties the table of long line segments before the readers run.
    void (*clear_line_segments)() = [] {};
    void (*process_dimensions)() = [] {};
    void (*reset_dimension_directions)() = [] {};
    void (*constrain_dimension_geometry)() = [] {};
    // The number of equal-size links added.
    std::int32_t (*clone_all_dimensions)() = [] { return 0; };
    void (*add_bottom_planes_step)() = [] {};
    void (*reset_planes)() = [] {};
    // The number of tolerance frames tied to the model.
    std::int32_t (*count_tolerances)() = [] { return 0; };
    void (*set_dimensions_not_to_dim)() = [] {};
    void (*align_linear_dimensions)() = [] {};
    // After the changed-geometry pass of a load that read dimensions.
    void (*finish_dimension_load)() = [] {};
};
LoadDimensionServices& load_dimension_services();
void reset_load_dimension_services();

struct LoadConstraintServices {
    // The number of constraints made.
    std::int32_t (*generate_dimension_constraints)() = [] { return 0; };
    // The number of slider-cranks found.
    std::int32_t (*recognize_slider_crank)() = [] { return 0; };
    // Pass 1 or 2.
    void (*constrain_origins)(std::int32_t pass) = [](std::int32_t) {};
};
LoadConstraintServices& load_constraint_services();
void reset_load_constraint_services();

}  // namespace kv
