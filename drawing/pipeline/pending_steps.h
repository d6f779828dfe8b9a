// The drawing layer's load steps that the load calls through a table, so
// that a test can watch the order of the steps: the steps that stand are
// the defaults; a step still to come does nothing and adds nothing to the
// counts until its code lands and replaces its default here.
#pragma once

#include <cstdint>

#include "drawing/centre_marks/centre_marks.h"
#include "drawing/complete/geometry_completion.h"
#include "drawing/redundant/redundant_geometry.h"

namespace kv {

struct PendingLoadSteps {
    // ---- Steps that stand. ----
    void (*remove_redundant_geometry)() = kv::remove_redundant_geometry;
    void (*complete_geometry)() = kv::complete_geometry;
    void (*associate_center_marks)() = kv::associate_center_marks;

    // ---- Steps still to come. ----
    // Counted steps answer the number of constraints they made.
    std::int32_t (*constrain_arcs_to_break_lines)() = [] { return 0; };
    void (*add_angles_to_points)() = [] {};
    void (*add_planes_to_points)() = [] {};
    std::int32_t (*find_drill_points)() = [] { return 0; };
    std::int32_t (*constrain_inserts)() = [] { return 0; };
    void (*reorder_point_surfaces)() = [] {};
    std::int32_t (*constrain_origin_lines)() = [] { return 0; };
    std::int32_t (*constrain_leaders)() = [] { return 0; };
    std::int32_t (*constrain_mtext)() = [] { return 0; };
    // The polyline reader's count of vertices found off the UCS XY plane,
    // zeroed at the start of every load.
    void (*reset_off_plane_vertex_count)() = [] {};
};
PendingLoadSteps& pending_load_steps();
void reset_pending_load_steps();

}  // namespace kv
