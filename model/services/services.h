// The model's services of other layers and units, gathered: each provider
// installs its part at the module's initialisation, in subsystem order.
#pragma once

#include "model/services/command_services.h"
#include "model/services/dimension_services.h"
#include "model/services/drawing_services.h"
#include "model/services/host_layer_services.h"
#include "model/services/plane_chain_services.h"

namespace kv {

// What the model itself provides (its own units that are not built yet, and
// the host interface layer's helpers); nothing so far.
void install_model_services();
// Every slot struct the model declares (the ones above and the evaluators)
// back to its defaults.
void uninstall_model_services();

}  // namespace kv
