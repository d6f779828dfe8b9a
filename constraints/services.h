// What the constraint layer provides to the layers below it.
#pragma once

namespace kv {

void install_constraints_services();
// The constraint layer declares no slots of its own (its answers go into the
// drawing layer's): the slots it filled get their defaults back.
void uninstall_constraints_services();

}  // namespace kv
