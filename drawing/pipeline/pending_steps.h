// The drawing layer's load steps that are not in the tree yet, gathered in
// one place: the load calls each through this table. A step whose code
// lands replaces its default here with the step itself; until then the
// default does nothing and adds nothing to the counts.
#pragma once

#include <cstdint>

namespace kv {

struct PendingLoadSteps {
    // ---- Placeholders of steps being written now: set each default to the
    // step once it stands (remove_redundant_geometry, complete_geometry,
    // associate_center_marks). ----
    void (*remove_redundant_geometry)() = [] {};
    void (*complete_geometry)() = [] {};
    void (*associate_center_marks)() = [] {};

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
