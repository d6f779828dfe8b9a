// The dimension load stage: the read dimension records turned into model
// objects, and the entry of the bottom-plane step.
//
// The stage runs its sub-stages in a fixed order: angular dimensions, linear
// dimensions, the remaining dimension geometry, the ties to local origins,
// radius and diameter dimensions, the extension lines lying on the measured
// surfaces, and the parameters of every dimension. Each sub-stage but the
// first has its step gate; once the user broke off every later one is
// skipped.
#pragma once

#include <cstdint>
#include <span>

namespace kv {

// One sub-stage of the stage.
struct DimensionSubStage {
    // The step gate; 0: the sub-stage has none and always runs.
    int code;
    // The name of the function the row runs.
    const char* name;
    // The sub-stage; its result is its break state.
    std::int32_t (*run)();
    // The timing trace's label after the sub-stage (whether it ran or not).
    const char* label;
};

// The sub-stages of the load, in their order; the last one computes the
// parameters of every dimension.
std::span<const DimensionSubStage> dimension_sub_stages();

// The load step: the sub-stages in order; the break state (0 when it ran to
// the end). When the gate of the last sub-stage reports a break the stage
// returns at once.
std::int32_t process_dimensions();
// The same over other sub-stages (a test's recording ones).
std::int32_t run_dimension_sub_stages(std::span<const DimensionSubStage> stages);

// The load step "Add bottom planes to dimensions": the bottom-plane pass of
// the linear dimensions; its break state.
std::int32_t add_bottom_planes_step();

// Every radius and diameter dimension fitted to its cylinder, in table
// order; the break state.
std::int32_t load_radial_dimensions();
// The block lines of each dimension that lie on its measured surfaces
// become its extension lines; the break state.
std::int32_t find_extension_lines_on_surfaces();

// What builds one angular dimension.
using AngularBuilder = void (*)(std::int32_t index);
// Angular dimensions whose legs are axis-aligned first, then, pass by pass,
// those that share a leg plane already made; when a pass builds none the
// first one still waiting is built without the plane test. The passes are
// bounded by the number of angular records, so a build that leaves no
// value item cannot keep them going.
void load_angular_dimensions();
// The same with another builder (a test's recording one).
void load_angular_dimensions_with(AngularBuilder build);
// 1 when a leg of the angular dimension lies within the angle tolerance of
// a coordinate axis.
std::int32_t angular_legs_axis_aligned(std::int32_t index);
// 1 when a leg of the angular dimension has a PLANE: its surface, or the
// existing plane through the vertex along the leg, which it then takes.
std::int32_t find_angular_leg_plane(std::int32_t index);

}  // namespace kv
