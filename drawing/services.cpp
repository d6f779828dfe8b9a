// The drawing layer's answers put into the service slots of the layers
// below, and the slots between its own units: the UCS XY plane object of the
// last load, the colour layer of an updated entity.
#include "drawing/services.h"

#include "drawing/centre_marks/centre_marks.h"
#include "drawing/colours/colour_feedback.h"
#include "drawing/marking/change_marking.h"
#include "drawing/origin/part_origin.h"
#include "drawing/pipeline/load_state.h"
#include "drawing/point_surfaces/point_surfaces.h"
#include "drawing/selection/drawing_selection.h"
#include "drawing/write/write_state.h"
#include "foundation/host_layer/host_layer_services.h"
#include "model/services/drawing_services.h"

namespace kv {

void install_drawing_services() {
    DrawingServices& model = drawing_services();
    model.ucs_xy_plane = [] { return load_pipeline_state().ucs_xy_plane; };
    model.forget_load_objects = reset_load_pipeline;
    // An entity updated on release 14 goes onto the colour layer of its record.
    host_layer_drawing_services().set_entity_color_layer = set_entity_color_layer;
}

void uninstall_drawing_services() {
    part_origin_services() = PartOriginServices{};
    centre_mark_services() = CentreMarkServices{};
    change_overlay_services() = ChangeOverlayServices{};
    drawing_selection_services() = DrawingSelectionServices{};
    writer_services() = WriterServices{};
    point_surface_services() = PointSurfaceServices{};
}

}  // namespace kv
