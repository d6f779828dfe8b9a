// The drawing layer's answers put into the service slots of the layers
// below: the load pipeline that run_with_breaks runs and the UCS XY plane
// object of the last load.
#include "drawing/services.h"

#include "drawing/pipeline/load_pipeline.h"
#include "model/services/drawing_services.h"

namespace kv {

void install_drawing_services() {
    DrawingServices& model = drawing_services();
    model.load_pipeline = load_drawing;
    model.ucs_xy_plane = [] { return load_pipeline_state().ucs_xy_plane; };
}

}  // namespace kv
