// What the dimension layer provides to the layers below it.
#pragma once

namespace kv {

// Installs the unit services of the foundation and the dimension services of
// the model.
void install_dimensions_services();

}  // namespace kv
