// The constraint layer's answers put into the service slots of the layers
// below: the drawing layer's completion steps and part origin attach points
// to surfaces through it, its centre marks take their segments from it,
// its point surfaces have the dimension points attached to their planes,
// its drill points find their planes and keep wall planes symmetric, and
// its block relation handlers put anchors on planes.
#include "constraints/services.h"

#include "constraints/attach/dimension_point_attachment.h"
#include "constraints/attach/point_attachment.h"
#include "constraints/centre_marks/centre_mark_segments.h"
#include "constraints/relations/centre_plane.h"
#include "drawing/blocks/block_relations.h"
#include "drawing/drill_points/drill_points.h"
#include "drawing/origin/part_origin.h"
#include "drawing/point_surfaces/point_surfaces.h"

namespace kv {

void install_constraints_services() {
    PartOriginServices& origin = part_origin_services();
    origin.attach_point_to_surface = attach_point_to_surface;
    origin.attach_to_axis_planes = attach_in_axis_order;
    install_centre_mark_segments();
    point_surface_services().attach_dimension_points_to_planes = attach_dimension_points_to_planes;
    DrillPointServices& drill = drill_point_services();
    drill.find_member_plane_equal = find_member_plane_equal;
    drill.constrain_center_plane = constrain_center_plane;
    // The handlers of block relations put anchors and points on surfaces.
    BlockRelationServices& blocks = block_relation_services();
    blocks.attach_point_to_surface = attach_point_to_surface;
    blocks.find_member_plane_equal = find_member_plane_equal;
}

void uninstall_constraints_services() {
    point_surface_services().attach_dimension_points_to_planes =
        PointSurfaceServices{}.attach_dimension_points_to_planes;
    drill_point_services() = DrillPointServices{};
    BlockRelationServices& blocks = block_relation_services();
    blocks.attach_point_to_surface = BlockRelationServices{}.attach_point_to_surface;
    blocks.find_member_plane_equal = BlockRelationServices{}.find_member_plane_equal;
}

}  // namespace kv
