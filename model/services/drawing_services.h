// What the model asks of the drawing layer's load: the UCS XY plane object
// the load made, and forgetting it when the model is reset. The drawing layer
// installs them at the module's initialisation; the defaults are the answers
// of a module that loaded nothing.
#pragma once

#include <cstdint>

#include "model/refs/object_ref.h"

namespace kv {

struct DrawingServices {
    // The UCS XY plane object of the load (null: none).
    ObjectRef (*ucs_xy_plane)() = [] { return ObjectRef{}; };
    // Forgets what the last load made that refers to model objects (the UCS
    // XY plane object); the model reset calls it with the registry emptied.
    void (*forget_load_objects)() = [] {};
};
DrawingServices& drawing_services();

}  // namespace kv
