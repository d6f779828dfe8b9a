// Angle value items on the screen, from an angular dimension's current
// points or from the planes of an item the constraint steps made.
#include "dimensions/display/angular_display.h"

#include <algorithm>
#include <cmath>

#include "dimensions/angular/angular_points.h"
#include "dimensions/display/dimension_display.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/matrices.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/graphics/temporary_graphics.h"
#include "model/entity_table.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/equal_value_links.h"
#include "model/objects/plane_chains.h"
#include "model/value_tables.h"

namespace kv {
namespace {

constexpr std::int32_t kAngularSite = 9910;

bool is_plane(ObjectRef ref) { return ref.serial > 0 && object_type(ref) == ModelType::PLANE; }

PlaneValue current_plane(ObjectRef ref) {
    PlaneValue p{};
    get_plane(&ref, &p);
    return p;
}

ValueRecord stored_value(ObjectRef item) {
    ValueRecord v;
    get_dimension_value(&item, &v);
    return v;
}

// The extension of the sizes, or the arrow length when it is 0.
double leg_extension(const DisplaySizes& sizes) {
    return sizes.extension == 0.0 ? sizes.arrow_length : sizes.extension;
}

void line(Vec3 a, Vec3 b) {
    move_to(a);
    draw_to(b);
}

// Both legs from the centre, the arc and its two end marks.
void draw_legs_and_arc(Vec3 centre, const ArcRecord& arc, Vec3 normal, const DisplaySizes& sizes,
                       std::int32_t first_kind) {
    const double exe = leg_extension(sizes);
    const Vec3 x1 = offset_point(arc.start, vec_sub(arc.start, centre), exe);
    const Vec3 x2 = offset_point(arc.end, vec_sub(arc.end, centre), exe);
    // The chord to the point 5% along the arc stands in for the tangent. At the other end the
    // chord runs back to 95%, so both marks point into the arc.
    const Vec3 t1 = vec_normalize(vec_sub(arc_point_at_fraction(arc, 0.05), arc.start));
    const Vec3 w1 = vec_normalize(vec_cross(t1, normal));
    const Vec3 t2 = vec_normalize(vec_sub(arc_point_at_fraction(arc, 0.95), arc.end));
    const Vec3 w2 = vec_normalize(vec_cross(t2, normal));
    line(centre, x1);
    line(centre, x2);
    draw_arc(arc);
    // Only the first mark varies, between dot (0) and arrow (1); the second end gets an arrow in
    // both callers.
    draw_end_mark(first_kind, arc.start, t1, w1, sizes.arrow_length, sizes.arrow_half_width, sizes.dot_radius);
    draw_end_mark(1, arc.end, t2, w2, sizes.arrow_length, sizes.arrow_half_width, sizes.dot_radius);
}

struct Sweep {
    Vec3 middle;
    Vec3 end;
};

// The middle point is what fixes the way round: start and end alone would not tell 270 degrees
// from 90 the other way. For 270 the middle lies at 135.
Sweep sweep_from(Vec3 vertex, Vec3 u0, Vec3 normal, double radius, double degrees) {
    const Vec3 dm = vec_normalize(rotate_direction_about_axis(u0, vertex, normal, degrees / 2.0));
    const Vec3 de = vec_normalize(rotate_direction_about_axis(u0, vertex, normal, degrees));
    return {point_along(vertex, dm, radius), point_along(vertex, de, radius)};
}

}  // namespace

void draw_angular_value(std::int32_t mode, ObjectRef item, PlaneValue pick) {
    const double value = stored_value(item).value;
    // The comparison is exact, so 179.999 is still drawn.
    if (value == 0.0 || value == 180.0 || value == 360.0) return;
    const std::int32_t index = object_entity_index(item);
    // The index decides the source of the geometry: a valid one uses the dimension's rebuilt
    // points, any other the item's planes and the pick.
    if (entity_index_ok(kAngularSite, index) == 1) {
        draw_angular_dimension(mode, item, index);
    } else {
        draw_angle_value_item(mode, item, pick);
    }
}

void draw_angular_dimension(std::int32_t mode, ObjectRef item, std::int32_t index) {
    AngularPoints points;
    // A failed rebuild leaves the screen untouched, since no colour has been set and nothing drawn
    // yet.
    if (rebuild_angular_dimension_points(index, &points) == 0) return;
    const EntityRecord& r = *entity_record(index);
    const ValueRecord value = stored_value(item);
    const Vec3 normal = current_plane(r.dimension_plane).direction;
    const DisplaySizes sizes = display_sizes(index);
    const ArcRecord arc = arc_through_three_points(points.arrowhead_1, points.arc_point, points.arrowhead_2);
    const int defined = is_object_defined(item);
    // Both ends carry arrows when the direction is 0 or the item is defined; otherwise the first
    // end shows a dot.
    const std::int32_t first_kind = (r.dimension().direction == 0 || defined == 1) ? 1 : 0;

    set_display_colour(mode);
    draw_legs_and_arc(points.vertex, arc, normal, sizes, first_kind);
    draw_cross(points.vertex);
    draw_value_text(index, defined, points.text_point, value);
}

void draw_angle_value_item(std::int32_t mode, ObjectRef item, PlaneValue pick) {
    const ValueRecord value = stored_value(item);
    const ArcRecord arc = angle_item_arc(item, pick);
    // There is no vertex or drawing plane to read from a record here, so centre and normal are
    // taken back from the arc itself.
    const Axis axis = arc_axis(arc);
    const DisplaySizes sizes = display_sizes(0);

    set_display_colour(mode);
    draw_legs_and_arc(axis.point, arc, axis.direction, sizes, 0);
    draw_cross(axis.point);
    draw_value_text(0, is_object_defined(item), arc.mid, value);
}

ArcRecord angle_item_arc(ObjectRef item, PlaneValue pick) {
    const Vec3 p = pick.point;
    ObjectRef s1 = object_surface(item);
    // The item's surface is the turned plane and its parent in the chain is the reference. The
    // turned plane's third member supplies the vertex and its fourth the drawing plane.
    ObjectRef s0 = follow_plane_chain(CHAIN_PARENT, s1);
    if (!is_plane(s0) || !is_plane(s1)) return arc_through_three_points(p, p, p);
    const double exe = leg_extension(display_sizes(0));

    ObjectRef vertex_ref = get_member(3, s1);
    ObjectRef drawing_plane = get_member(4, s1);
    ValueRecord now;
    ValueRecord saved;
    get_dimension_value(&item, &now);
    get_saved_dimension_value(&item, &saved);
    Vec3 vertex{};
    Vec3 saved_vertex{};
    get_point(&vertex_ref, &vertex);
    get_saved_point(&vertex_ref, &saved_vertex);
    const PlaneValue p0 = current_plane(s0);
    const PlaneValue p1 = current_plane(s1);
    const PlaneValue p4 = current_plane(drawing_plane);
    PlaneValue p0_saved{};
    get_saved_plane(&s0, &p0_saved);

    // The pick is compared with the saved vertex and saved reference plane, while the arc is built
    // on the current ones. With an extension of 2 and a pick 4 away, the radius is 6.
    const double radius = std::max(point_distance(p, saved_vertex), 3.0 * exe);
    // d1 tells the side of the reference plane the pick is on, d2 the side of the vertex along
    // that plane.
    const double d1 = signed_plane_distance(p, saved_vertex, p0_saved.direction);
    const double d2 = signed_plane_distance(p, saved_vertex, vec_cross(p0_saved.direction, p4.direction));
    // The start on the reference plane on the pick's side of the vertex, the
    // sweep towards the pick.
    const Vec3 u0 = d2 > 0.0 ? vec_cross(p0.direction, p4.direction) : vec_cross(p4.direction, p0.direction);
    // A positive turn from u0 leads to the positive side of the reference plane when d2 is
    // positive, and to the other side when it is not, so equal signs keep the value. With d2 = 5,
    // d1 = -2 and a value of 40 the sweep is -40; a saved value above 90 would make it 40.
    double sweep = (d2 > 0.0) == (d1 > 0.0) ? now.value : -now.value;
    if (saved.value > 90.0) sweep = -sweep;

    const Vec3 start = point_along(vertex, u0, radius);
    Sweep s = sweep_from(vertex, u0, p4.direction, radius, sweep);
    // The signs above are only a first choice. The end has to lie on the turned plane, and if it
    // is off by more than the length tolerance the arc is swept the opposite way.
    if (std::fabs(signed_plane_distance(s.end, p1.point, p1.direction)) > geometry_tolerances().lo_length) {
        s = sweep_from(vertex, u0, p4.direction, radius, -sweep);
    }
    return arc_through_three_points(start, s.middle, s.end);
}

}  // namespace kv
