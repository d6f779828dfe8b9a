// What the model installs in the slots itself, and the way back.
#include "model/setup/install.h"

#include "foundation/host_layer/host_layer_services.h"
#include "foundation/host_layer/layers.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/object_chains.h"
#include "model/objects/arc_objects.h"
#include "model/objects/curves_objects.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/line_objects.h"
#include "model/objects/origin_drawings.h"
#include "model/objects/plane_chains.h"
#include "model/objects/plane_objects.h"
#include "model/objects/point_objects.h"
#include "model/objects/spline_objects.h"
#include "model/objects/value_items.h"
#include "model/services/services.h"

namespace kv {

namespace {

std::int32_t entity_index_of(const ads_name entity) { return find_entity(EntityName{{entity[0], entity[1]}}); }

}  // namespace

void install_model_services() {
    // The host interface layer's layer helpers into its slots, the entity
    // table's lookup into the host interface layer's, and every object
    // type's evaluator into the evaluation hook.
    host_layer_model_services().find_entity = entity_index_of;
    HostLayerServices& layers = host_layer_services();
    layers.layer_is_on = layer_is_on;
    layers.is_centerline_linetype = is_centerline_linetype;
    install_plane_objects();
    install_point_objects();
    install_spline_objects();
    install_line_objects();
    install_cylinder_objects();
    install_arc_objects();
    install_plane_chains();
    install_value_items();
    install_curves_objects();
    install_origin_drawings();
    PlaneChainServices& chains = plane_chain_services();
    chains.follow_plane_chain = follow_plane_chain;
    chains.cylinder_point_on_plane = cylinder_point_on_plane;
}

void uninstall_model_services() {
    host_layer_services() = HostLayerServices{};
    command_services() = CommandServices{};
    dimension_services() = DimensionServices{};
    drawing_services() = DrawingServices{};
    plane_chain_services() = PlaneChainServices{};
    evaluators() = Evaluators{};
}

}  // namespace kv
