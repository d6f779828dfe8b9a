// What the dimension layer provides to the layers below it.
#pragma once

namespace kv {

// Installs the unit services and the dimension-variable slots of the host
// interface layer in the foundation, and the dimension services of the model.
void install_dimensions_services();
// Puts back the defaults of the slots below that the layer fills in
// place of another layer's (the change display's dimension overlay).
void uninstall_dimensions_services();

}  // namespace kv
