// What the drawing layer provides to the layers below it.
#pragma once

namespace kv {

void install_drawing_services();

}  // namespace kv
