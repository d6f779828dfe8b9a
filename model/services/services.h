// The model's service slots, gathered: what the model asks of other layers
// and units. Each provider installs its part at the module's initialisation,
// in subsystem order (model/setup/install.h for the model's own).
#pragma once

#include "model/services/command_services.h"
#include "model/services/dimension_services.h"
#include "model/services/drawing_services.h"
#include "model/services/host_layer_services.h"
#include "model/services/plane_chain_services.h"
