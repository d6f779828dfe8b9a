// The model's service slots and what the model installs in them itself.
#include "model/services/services.h"

#include "foundation/host_layer/layers.h"
#include "host/include/ads_command.h"
#include "model/evaluation.h"
#include "model/objects/arc_objects.h"
#include "model/objects/curves_objects.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/line_objects.h"
#include "model/objects/plane_chains.h"
#include "model/objects/plane_objects.h"
#include "model/objects/point_objects.h"
#include "model/objects/spline_objects.h"

namespace kv {

int send_layer_command_to_host(const char* option, const char* name) {
    // Each argument is one token: a layer name is never split or re-read.
    return ads_command(RTSTR, "_.LAYER", RTSTR, option, RTSTR, name, RTSTR, "", RTNONE);
}

HostLayerServices& host_layer_services() {
    static HostLayerServices services;
    return services;
}

CommandServices& command_services() {
    static CommandServices services;
    return services;
}

DimensionServices& dimension_services() {
    static DimensionServices services;
    return services;
}

DrawingServices& drawing_services() {
    static DrawingServices services;
    return services;
}

PlaneChainServices& plane_chain_services() {
    static PlaneChainServices services;
    return services;
}

void install_model_services() {
    // The object types' evaluators go into the evaluation hook. The host
    // interface layer's layer helpers, the plane chains and cylinders
    // are installed here as they are built.
    host_layer_services().is_centerline_linetype = is_centerline_linetype;
    install_plane_objects();
    install_point_objects();
    install_spline_objects();
    install_line_objects();
    install_cylinder_objects();
    install_arc_objects();
    install_plane_chains();
    install_curves_objects();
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
