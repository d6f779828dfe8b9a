// The drawing layer's answers put into the service slots of the layers
// below. The load pipeline and the UCS XY plane object of the model's
// drawing services are installed here as the loader is built.
#include "drawing/services.h"

namespace kv {

void install_drawing_services() {}

}  // namespace kv
