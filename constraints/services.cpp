// The constraint layer's answers put into the service slots of the layers
// below: the drawing layer's completion steps and part origin attach points
// to surfaces through it, and its point surfaces have the dimension points attached to their planes.
#include "constraints/services.h"

#include "constraints/attach/dimension_point_attachment.h"
#include "constraints/attach/point_attachment.h"
#include "drawing/origin/part_origin.h"
#include "drawing/point_surfaces/point_surfaces.h"

namespace kv {

void install_constraints_services() {
    PartOriginServices& origin = part_origin_services();
    origin.attach_point_to_surface = attach_point_to_surface;
    origin.attach_to_axis_planes = attach_in_axis_order;
    point_surface_services().attach_dimension_points_to_planes = attach_dimension_points_to_planes;
}

void uninstall_constraints_services() {
    point_surface_services().attach_dimension_points_to_planes =
        PointSurfaceServices{}.attach_dimension_points_to_planes;
}

}  // namespace kv
