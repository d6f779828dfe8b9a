// The overlay's drawings of model objects.
#include "model/objects/origin_drawings.h"

#include <array>

#include "foundation/colours/colours.h"
#include "foundation/graphics/graphics_services.h"
#include "foundation/graphics/temporary_graphics.h"
#include "foundation/host_layer/ucs_frame.h"
#include "model/evaluation.h"
#include "model/load_services.h"
#include "model/object_registry.h"
#include "model/objects/plane_chains.h"
#include "model/value_tables.h"

namespace kv {

namespace {

constexpr std::int32_t kNormalColour = -7;

void stroke(Vec3 a, Vec3 b) {
    move_to(a);
    draw_to(b);
}

// Four strokes from the polygon towards the chords across it, hatching the
// quadrant that starts at q[k] (k = 0 or 6); q[k + 4] and q[k + 5] lie
// opposite.
void hatch_quadrant(const std::array<Vec3, 13>& q, int k) {
    // With k = 0 the strokes start at q[0] to q[2] and the opposite points are q[4] to q[6]. With
    // k = 6, a is 11 and q[a + 1] is q[12], the last element, so a larger k would read past the
    // array.
    const int a = k + 5;
    const Vec3 first = midpoint(q[k], q[k + 1]);
    const Vec3 second = midpoint(q[k + 1], q[k + 2]);
    // Halfway along a chord parallel to q[0]-q[6] lies the diameter q[3]-q[9], so the hatching
    // stops there and fills one quadrant only.
    stroke(first, midpoint(first, midpoint(q[a], q[a + 1])));
    stroke(q[k + 1], midpoint(q[k + 1], q[a]));
    stroke(second, midpoint(second, midpoint(q[a - 1], q[a])));
    stroke(q[k + 2], midpoint(q[k + 2], q[a - 1]));
}

}  // namespace

void draw_origins() {
    const ObjectRef origin_point = first_origin().point;
    // Without a usable first origin point the marker falls back to the part origin position.
    const Vec3 c = origin_point.model > 0 && object_type(origin_point) == ModelType::POINT ? eval_point(origin_point)
                                                                                           : part_origin_position();
    const TempGraphicsState& g = temp_graphics();
    const ArcRecord circle = arc_from_circle_axes(c, g.view_x, g.view_y, ucs_frame().view_direction, g.marker_size);
    std::array<Vec3, 13> q{};
    // Thirteen points give twelve 30-degree steps, so q[3], q[6] and q[9] are quarter points and
    // q[12] closes the circle on q[0].
    arc_to_points(circle, 13, q);
    set_draw_colour(part_origin_colour());
    hatch_quadrant(q, 6);
    hatch_quadrant(q, 0);
    stroke(q[0], q[6]);
    stroke(q[3], q[9]);
    move_to(q[0]);
    for (int i = 1; i <= 12; ++i) draw_to(q[i]);
}

void draw_part_axes() {
    const ObjectRef second = second_origin().point;
    // set_part_origins gives both origins the same point, so nothing is drawn until
    // set_second_origin supplies another.
    if (second.serial < 1 || second.serial == first_origin().point.serial) return;
    const UcsFrame& frame = ucs_frame();
    Vec3 p = frame.origin;
    ObjectRef key = second;
    get_point(&key, &p);
    // Each axis is the normal of the plane spanned by the other two.
    const std::array<std::pair<Vec3, const char*>, 3> axes{
        {{frame.yz_plane.direction, "X"}, {frame.xz_plane.direction, "Y"}, {frame.xy_plane.direction, "Z"}}};
    for (const auto& [n, label] : axes) draw_axis(p, n, label);
}

void draw_plane_normal(Vec3 p, ObjectRef object) {
    if (object_type(object) != ModelType::PLANE) return;
    set_draw_colour(kNormalColour);
    // Normalizing first fixes the stroke at 0.5 model units: a direction of (0, 0, 4) ends at p +
    // (0, 0, 0.5).
    stroke(p, vec_add(p, vec_scale(vec_normalize(eval_plane(object).direction), 0.5)));
}

void install_origin_drawings() {
    graphics_services().draw_origins = draw_origins;
    graphics_services().draw_part_axes = draw_part_axes;
}

}  // namespace kv
