// The load pipeline: the user's selection read kind by kind into entity
// records and model objects, the completion, dimension and constraint steps
// run in one fixed order behind the user-break gates, the summary line, and
// the changed-geometry pass that marks every entity the steps moved.
#pragma once

#include <cstdint>

#include "foundation/geometry/axes.h"
#include "model/object_ref.h"

namespace kv {

// Mode of a load: the model commands that dimension, the database command,
// and the reload after a new part origin was picked.
inline constexpr std::int32_t kLoadForDimensions = 1;
inline constexpr std::int32_t kLoadDatabase = 0;
inline constexpr std::int32_t kReloadForOrigin = -1;

// The PLANE of the current UCS XY plane made by the origin step, and its
// value; read by later steps and other layers.
struct LoadPipelineState {
    ObjectRef ucs_xy_plane{};
    PlaneValue ucs_xy_plane_value{};
};
LoadPipelineState& load_pipeline_state();
void reset_load_pipeline();

// Reads the selection into the model: 1 when a model was built (something
// was read and some record is of a supported kind), else 0. Also 0 when
// there is no selection or the user broke off the load.
std::int32_t load_drawing(std::int32_t mode);

}  // namespace kv
