// The model's services of other layers and units, gathered: each provider
// installs its part at the module's initialisation, in subsystem order.
#pragma once

#include "model/services/command_services.h"
#include "model/services/dimension_services.h"
#include "model/services/drawing_services.h"
#include "model/services/host_layer_services.h"
#include "model/services/plane_chain_services.h"

namespace kv {

// What the model puts in: the host interface layer's layer helpers into the
// slots above, the entity table's lookup into the host interface layer's,
// and its object types' evaluators and plane-chain answers.
void install_model_services();
// Every slot struct the model declares (the ones above and the evaluators)
// back to its defaults.
void uninstall_model_services();

}  // namespace kv
