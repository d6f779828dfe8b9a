// The drawing layer's answers put into the service slots of the layers
// below. The load pipeline and the UCS XY plane object of the model's
// drawing services are installed here as the loader is built.
#include "drawing/services.h"

#include "drawing/colours/colour_feedback.h"
#include "foundation/host_layer/host_layer_services.h"
#include "model/entity_table.h"

namespace kv {
namespace {

std::int32_t entity_index_of(const ads_name entity) { return find_entity(EntityName{{entity[0], entity[1]}}); }

}  // namespace

void install_drawing_services() {
    // An entity updated on release 14 goes onto the colour layer of its record.
    HostLayerUpServices& up = host_layer_up_services();
    up.find_entity = entity_index_of;
    up.set_entity_color_layer = set_entity_color_layer;
}

}  // namespace kv
