// What the drawing layer provides to the layers below it.
#pragma once

namespace kv {

void install_drawing_services();
// The slot structs the drawing layer declares for later layers to answer
// back to their defaults.
void uninstall_drawing_services();

}  // namespace kv
