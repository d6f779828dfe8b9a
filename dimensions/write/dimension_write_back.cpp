// The dimension pass of the final write and the overlay of a dimension as
// it was read.
#include "dimensions/write/dimension_write_back.h"

#include "dimensions/write/dimension_writer.h"
#include "foundation/graphics/temporary_graphics.h"
#include "model/entity_table.h"
#include "model/object_registry.h"

namespace kv {
namespace {

constexpr std::int32_t kOverlaySite = 3101;
constexpr std::int32_t kOverlayColour = -7;

}  // namespace

int write_back_changed_dimensions() {
    int written = 0;
    const std::int32_t count = entity_count();
    for (std::int32_t i = 1; i <= count; ++i) {
        const EntityRecord& r = *entity_record(i);
        if (entity_kind(i) != EntityKind::DIMENSION || r.changed != 1 || is_object_edited(r.object) != 1) continue;
        // Only a dimension the host took counts as written.
        if (write_back_dimension(i) == 1) ++written;
    }
    return written;
}

void draw_dimension_text_boxes(std::int32_t index) {
    if (entity_index_ok(kOverlaySite, index) == 0) return;
    const EntityRecord& r = *entity_record(index);
    set_draw_colour(kOverlayColour);
    for (std::int32_t i = 0; i < r.text.text_box_count; ++i) draw_polygon(0, 4, r.text.text_boxes[i].corners);
    for (std::int32_t i = 0; i < r.vertices.vertex_count; ++i) {
        move_to(r.vertices.vertex_points[i]);
        draw_to(r.vertices.vertex_points_2[i]);
    }
    for (std::int32_t i = 0; i < r.arc_list.arc_count; ++i) draw_arc(r.arc_list.arcs[i]);
    if (r.point_lists.point_count_1 > 0) draw_polygon(1, r.point_lists.point_count_1, r.point_lists.points_1);
    if (r.point_lists.point_count_2 > 0) draw_polygon(1, r.point_lists.point_count_2, r.point_lists.points_2);
}

}  // namespace kv
