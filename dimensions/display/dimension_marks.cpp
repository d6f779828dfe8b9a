// Text boxes, the marks of dimensions kept out of dimensioning, and centre
// marks as temporary vectors in the current colour.
#include "dimensions/display/dimension_marks.h"

#include <array>

#include "dimensions/angular/angular_points.h"
#include "dimensions/display/dimension_display.h"
#include "dimensions/points/definition_points.h"
#include "dimensions/styles/dimension_variables.h"
#include "drawing/centre_marks/centre_marks.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/graphics/temporary_graphics.h"
#include "model/entity_table.h"

namespace kv {
namespace {

// Draws small overlay figures straight from the entity table. The three drawing routines first
// check the index under a site number of their own and draw nothing when the check or the kind
// test fails. None of them sets a colour, so the caller must choose it beforehand. The outline
// routine also asks for the text's move, so that its mark follows a text that the drawing holds
// away from its model position.
constexpr std::int32_t kTextBoxSite = 9903;
constexpr std::int32_t kOutlineSite = 9905;
constexpr std::int32_t kCentreMarkSite = 9911;
constexpr DimensionPointCode kTextPoint = 8;

void line(Vec3 a, Vec3 b) {
    move_to(a);
    draw_to(b);
}

}  // namespace

void draw_text_box(std::int32_t box, std::int32_t index) {
    if (entity_index_ok(kTextBoxSite, index) == 0) return;
    const TextFields& text = entity_record(index)->text;
    if (box < 0 || box >= text.text_box_count || text.text_boxes == nullptr) return;
    const Vec3* c = text.text_boxes[box].corners;
    // Starting and ending on corner 3 closes the box with four strokes and a single move.
    move_to(c[3]);
    draw_to(c[0]);
    draw_to(c[1]);
    draw_to(c[2]);
    draw_to(c[3]);
}

int moved_text_offset(std::int32_t index, Vec3* offset) {
    *offset = vec_zero();
    std::array<Vec3, 7> groups{};
    if (read_dimension_points(index, &groups) == 0) return 0;
    const Vec3 drawn = groups[1];
    // The move runs from the model's text point to the drawn one. Equal points return 0, with the
    // offset still the zero set at entry.
    const Vec3 model = get_dimension_point(index, kTextPoint);
    if (points_equal(drawn, model) == 1) return 0;
    *offset = vec_sub(drawn, model);
    return 1;
}

void draw_dimension_outline(std::int32_t index) {
    if (entity_index_ok(kOutlineSite, index) == 0) return;
    const EntityRecord& r = *entity_record(index);
    const DimensionVariables* v = dimension_variables(index);
    if (entity_kind(index) != EntityKind::DIMENSION || v == nullptr || r.text.text_box_count < 1 ||
        r.text.text_boxes == nullptr)
        return;
    const bool not_to_dimension = (r.flags & ENTITY_NOT_TO_DIMENSION) != 0;
    const bool excluded = v->excluded == 1;
    if (!not_to_dimension && !excluded) return;

    const TextHeights heights = display_text_heights(index);
    const double half = heights.full / 2.0;
    Vec3 c0 = r.text.text_boxes[0].corners[0];
    Vec3 c1 = r.text.text_boxes[0].corners[1];
    Vec3 c3 = r.text.text_boxes[0].corners[3];
    Vec3 moved{};
    if (moved_text_offset(index, &moved) == 1) {
        c0 = vec_add(c0, moved);
        c1 = vec_add(c1, moved);
        c3 = vec_add(c3, moved);
    }
    // Down is the direction from corner 3 to corner 0, so the mark stays under the text however
    // the text is rotated. With a full height of 3 the line lies 1.5 below the box and the stem
    // ends 3 below it.
    const Vec3 down = vec_normalize(vec_sub(c0, c3));
    const Vec3 b0 = point_along(c0, down, half);
    const Vec3 b1 = point_along(c1, down, half);
    if (not_to_dimension) line(b0, b1);
    if (!excluded) return;
    const Vec3 m = midpoint(b0, b1);
    // An excluded dimension without the flag has no full-width line yet, so a bar reaching one
    // small height to each side of the middle carries the stem instead.
    if (!not_to_dimension) {
        const Vec3 along = vec_normalize(vec_sub(b1, b0));
        line(point_along(m, along, -heights.small), point_along(m, along, heights.small));
    }
    line(m, point_along(m, down, half));
}

void draw_centre_mark(std::int32_t index) {
    if (entity_index_ok(kCentreMarkSite, index) == 0) return;
    if (entity_kind(index) != EntityKind::CENTRE_MARK) return;
    std::array<Axis, kCentreMarkSegments> segments{};
    const std::int32_t n = centre_mark_services().segments(index, kCentreMarkSegments, segments.data());
    // The second bound keeps the loop inside the array if the service returns a larger count.
    for (std::int32_t i = 0; i < n && i < kCentreMarkSegments; ++i) {
        const Axis& s = segments[static_cast<std::size_t>(i)];
        // The direction holds the whole arm, length included, so it is added unscaled.
        line(s.point, vec_add(s.point, s.direction));
    }
}

}  // namespace kv
