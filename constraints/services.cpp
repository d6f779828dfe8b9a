// The constraint layer's answers put into the service slots of the layers
// below; nothing is asked of it yet.
#include "constraints/services.h"

namespace kv {

void install_constraints_services() {}

}  // namespace kv
