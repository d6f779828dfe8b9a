// What the model asks of the host interface layer's layer helpers: whether a
// layer is on, centre-line linetypes, a layer's linetype, and sending the
// LAYER command. The model installs the helpers of foundation/host_layer
// here; the defaults answer as a drawing without such layers would, so that
// tests can put their own answers in.
#pragma once

#include <string>

namespace kv {

// Sends "_.LAYER" <option> <name> "" through the host's command interface;
// RTERROR without sending for a name that is no symbol name.
int send_layer_command_to_host(const char* option, const char* name);

struct HostLayerServices {
    // 0 when the layer is off; 1 otherwise, also when there is no such layer.
    int (*layer_is_on)(const char* name) = [](const char*) { return 1; };
    // 2 for a centre-line linetype, 1 otherwise.
    int (*is_centerline_linetype)(const char* name) = [](const char*) { return 1; };
    // The default is the real sender; tests put a recorder here.
    int (*send_layer_command)(const char* option, const char* name) = send_layer_command_to_host;
};
HostLayerServices& host_layer_services();

}  // namespace kv
