// What the dimension layer provides to the layers below it.
#pragma once

namespace kv {

// Installs the unit services and the dimension-variable slots of the host
// interface layer in the foundation, and the dimension services of the model.
void install_dimensions_services();
// The dimension layer declares no slots of its own (its answers go into the
// foundation's and the model's): nothing to put back yet.
void uninstall_dimensions_services();

}  // namespace kv
