// What the model asks of the drawing layer's load: the UCS XY plane object
// the load made. The drawing layer installs it at the module's
// initialisation; the default is the answer of a module that loaded nothing.
#pragma once

#include <cstdint>

#include "model/object_ref.h"

namespace kv {

struct DrawingServices {
    // The UCS XY plane object of the load (null: none).
    ObjectRef (*ucs_xy_plane)() = [] { return ObjectRef{}; };
};
DrawingServices& drawing_services();

}  // namespace kv
