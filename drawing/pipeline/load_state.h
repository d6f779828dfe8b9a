// What a load leaves for the later steps and the other layers: the PLANE of
// the current UCS XY plane made by the origin step, and its value. The load
// itself runs from the command layer (commands/loading/load_pipeline.h).
#pragma once

#include "foundation/geometry/axes.h"
#include "model/refs/object_ref.h"

namespace kv {

struct LoadPipelineState {
    ObjectRef ucs_xy_plane{};
    PlaneValue ucs_xy_plane_value{};
};
LoadPipelineState& load_pipeline_state();
void reset_load_pipeline();

}  // namespace kv
