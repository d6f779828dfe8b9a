// The constraint layer's answers put into the service slots of the layers
// below: the drawing layer's completion steps and part origin attach points
// to surfaces through it, and its centre marks take their segments from it.
#include "constraints/services.h"

#include "constraints/attach/point_attachment.h"
#include "constraints/centre_marks/centre_mark_segments.h"
#include "drawing/origin/part_origin.h"

namespace kv {

void install_constraints_services() {
    PartOriginServices& origin = part_origin_services();
    origin.attach_point_to_surface = attach_point_to_surface;
    origin.attach_to_axis_planes = attach_in_axis_order;
    install_centre_mark_segments();
}

void uninstall_constraints_services() {}

}  // namespace kv
