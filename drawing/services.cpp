// The drawing layer's answers put into the service slots of the layers
// below, and the slots between its own units: the UCS XY plane object of the
// last load, the colour layer of an updated entity.
#include "drawing/services.h"

#include "drawing/colours/colour_feedback.h"
#include "drawing/pipeline/load_state.h"
#include "foundation/host_layer/host_layer_services.h"
#include "model/entity_table.h"
#include "model/services/drawing_services.h"

namespace kv {
namespace {

std::int32_t entity_index_of(const ads_name entity) { return find_entity(EntityName{{entity[0], entity[1]}}); }

}  // namespace

void install_drawing_services() {
    DrawingServices& model = drawing_services();
    model.ucs_xy_plane = [] { return load_pipeline_state().ucs_xy_plane; };
    // An entity updated on release 14 goes onto the colour layer of its record.
    HostLayerUpServices& up = host_layer_up_services();
    up.find_entity = entity_index_of;
    up.set_entity_color_layer = set_entity_color_layer;
}

}  // namespace kv
