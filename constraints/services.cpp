// The constraint layer's answers put into the service slots of the layers
// below. It has none to put in at present: the point attachment that the
// drawing layer's origin, completion steps and point surfaces use stands in
// the drawing layer.
#include "constraints/services.h"

namespace kv {

void install_constraints_services() {}

void uninstall_constraints_services() {}

}  // namespace kv
