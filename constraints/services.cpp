// The constraint layer's answers put into the service slots of the layers
// below.
#include "constraints/services.h"

#include "constraints/centre_marks/centre_mark_segments.h"

namespace kv {

void install_constraints_services() { install_centre_mark_segments(); }

}  // namespace kv
