// The constraint layer's answers put into the service slots of the layers
// below: the drawing layer's completion steps and part origin attach points
// to surfaces through it.
#include "constraints/services.h"

#include "constraints/attach/point_attachment.h"
#include "drawing/origin/part_origin.h"

namespace kv {

void install_constraints_services() { part_origin_services().attach_point_to_surface = attach_point_to_surface; }

}  // namespace kv
