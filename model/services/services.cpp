// The model's service slots, and the default sender of the LAYER command.
#include "model/services/services.h"

#include "foundation/host_layer/layers.h"
#include "host/include/ads_command.h"

namespace kv {

int send_layer_command_to_host(const char* option, const char* name) {
    // Each argument is one token: a layer name is never split or re-read,
    // and one that is no symbol name is not sent at all.
    if (valid_symbol_name(name) == 0) return RTERROR;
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

}  // namespace kv
