// What the constraint layer provides to the layers below it.
#pragma once

namespace kv {

void install_constraints_services();

}  // namespace kv
