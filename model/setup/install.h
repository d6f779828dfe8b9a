// What the model installs itself at the module's initialisation, and the
// way back.
#pragma once

namespace kv {

// What the model puts in: the host interface layer's layer helpers into the
// slots of model/services, the entity table's lookup into the host interface
// layer's, and its object types' evaluators and plane-chain answers.
void install_model_services();
// Every slot struct the model declares (those of model/services and the
// evaluators) back to its defaults.
void uninstall_model_services();

}  // namespace kv
