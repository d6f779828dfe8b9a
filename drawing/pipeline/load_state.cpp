// The UCS XY plane of the last load.
#include "drawing/pipeline/load_state.h"

namespace kv {

LoadPipelineState& load_pipeline_state() {
    static LoadPipelineState state;
    return state;
}

void reset_load_pipeline() { load_pipeline_state() = LoadPipelineState{}; }

}  // namespace kv
