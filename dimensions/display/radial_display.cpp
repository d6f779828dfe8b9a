// Radius and diameter value items on the screen.
#include "dimensions/display/radial_display.h"

#include <cmath>

#include "dimensions/display/dimension_display.h"
#include "dimensions/radial/radial_dimensions.h"
#include "foundation/geometry/arcs.h"
#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/graphics/temporary_graphics.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/value_tables.h"

namespace kv {
namespace {

// Shows a diameter or radius value item in one of two ways. An item whose entity index passes the
// check is drawn from the points of its dimension; any other is built from the cylinder or arc it
// sizes, turned towards the pick. Each routine works out its geometry first and then sets the
// colour, which the lines, marks and cross drawn after it rely on. Where the needed points or
// model object are not found, it returns before setting the colour or drawing.
constexpr std::int32_t kDiameterSite = 9907;
constexpr std::int32_t kRadiusSite = 9908;

ValueRecord stored_value(ObjectRef item) {
    ValueRecord v;
    get_dimension_value(&item, &v);
    return v;
}

// The record is dereferenced directly, so the index must be valid. Both callers come here only
// after their points routine has succeeded.
Vec3 drawing_plane_normal(std::int32_t index) {
    ObjectRef plane = entity_record(index)->dimension_plane;
    PlaneValue p{};
    get_plane(&plane, &p);
    return p.direction;
}

void line(Vec3 a, Vec3 b) {
    move_to(a);
    draw_to(b);
}

// The first object of the type that has the item among its members.
ObjectRef first_dependent(ObjectRef item, ModelType type) {
    std::int32_t cursor = 0;
    ObjectRef found;
    // No match gives a default reference, which callers recognise by a serial that is not above 0.
    return next_dependent(item, type, &found, &cursor) == 1 ? found : ObjectRef{};
}

// The ARC a radius item sizes: one that has the item as a member, else one
// that has as a member a cylinder which has the item.
ObjectRef sized_arc(ObjectRef item) {
    const ObjectRef arc = first_dependent(item, ModelType::ARC);
    if (arc.serial > 0) return arc;
    std::int32_t cursor = 0;
    ObjectRef cylinder;
    // The cursor is carried from call to call, so a cylinder without an arc only moves the search
    // on to the next one.
    while (next_dependent(item, ModelType::CYLINDER, &cylinder, &cursor) == 1) {
        const ObjectRef on_cylinder = first_dependent(cylinder, ModelType::ARC);
        if (on_cylinder.serial > 0) return on_cylinder;
    }
    return ObjectRef{};
}

}  // namespace

void draw_diametral_value(std::int32_t mode, ObjectRef item, PlaneValue pick) {
    const std::int32_t index = object_entity_index(item);
    if (entity_index_ok(kDiameterSite, index) == 1) {
        // The pick plays no part here, since the dimension's own points fix the picture.
        draw_diameter_dimension(mode, item, index);
    } else {
        draw_diameter_value_item(mode, item, pick);
    }
}

void draw_radial_value(std::int32_t mode, ObjectRef item, PlaneValue pick) {
    const std::int32_t index = object_entity_index(item);
    if (entity_index_ok(kRadiusSite, index) == 1) {
        draw_radius_dimension(mode, item, index);
    } else {
        draw_radius_value_item(mode, item, pick);
    }
}

void draw_diameter_dimension(std::int32_t mode, ObjectRef item, std::int32_t index) {
    Vec3 a, b, c, t, e;
    if (diameter_dimension_points(index, &a, &b, &c, &t, &e) == 0) return;
    const ValueRecord value = stored_value(item);
    const Vec3 normal = drawing_plane_normal(index);
    const DisplaySizes sizes = display_sizes(index);
    const Vec3 u = vec_normalize(vec_sub(c, a));
    // The cross product with the plane normal gives the in-plane direction at right angles to the
    // line, along which the arrow heads get their width.
    const Vec3 w = vec_normalize(vec_cross(normal, u));

    set_display_colour(mode);
    // The line joins the arrow bases, not the tips. With tips at 0 and 10 and an arrow length of 2
    // it runs from 2 to 8.
    line(point_along(a, u, sizes.arrow_length), point_along(c, u, -sizes.arrow_length));
    draw_end_mark(1, a, u, w, sizes.arrow_length, sizes.arrow_half_width, sizes.dot_radius);
    // Both marks share the direction u, so the negative length turns this one round: its tip is at
    // c and its base lies back towards a.
    draw_end_mark(1, c, u, w, -sizes.arrow_length, sizes.arrow_half_width, -sizes.dot_radius);
    draw_cross(b);
    // One continuous path from the tip through e to the text; a move between these calls would
    // break the leader.
    move_to(c);
    draw_to(e);
    draw_to(t);
    draw_value_text(index, is_object_defined(item), t, value);
}

void draw_diameter_value_item(std::int32_t mode, ObjectRef item, PlaneValue pick) {
    const ObjectRef cylinder_ref = first_dependent(item, ModelType::CYLINDER);
    if (cylinder_ref.serial <= 0) return;
    const DisplaySizes sizes = display_sizes(0);
    const CylinderRecord cylinder = eval_cylinder(cylinder_ref);
    const ValueRecord value = eval_value(item);
    const Vec3 centre = cylinder.axis.point;
    // The part along the pick direction is taken out, so the line through the centre lies square
    // to that direction and points towards the pick.
    const Vec3 u = vec_normalize(vec_perpendicular_part(centre, pick.point, pick.direction));
    const Vec3 w = vec_normalize(vec_cross(u, vec_normalize(cylinder.axis.direction)));
    // The line's length comes from the cylinder, while the item's value goes only into the text.
    // With radius 5 and a full text height of 3 the ends lie at -5 and 5 and the text at 8 along
    // u.
    const double radius = cylinder.radius1;
    const Vec3 e1 = point_along(centre, u, -radius);
    const Vec3 e2 = point_along(centre, u, radius);
    const Vec3 t = point_along(e2, u, display_text_heights(0).full);

    set_display_colour(mode);
    line(e1, e2);
    draw_end_mark(1, e1, u, w, sizes.arrow_length, sizes.arrow_half_width, sizes.dot_radius);
    draw_end_mark(1, e2, u, w, -sizes.arrow_length, sizes.arrow_half_width, -sizes.dot_radius);
    draw_cross(centre);
    draw_value_text(0, is_object_defined(item), t, value);
}

void draw_radius_dimension(std::int32_t mode, ObjectRef item, std::int32_t index) {
    Vec3 c, r, t, e;
    if (radius_dimension_points(index, &c, &r, &t, &e) == 0) return;
    const ValueRecord value = stored_value(item);
    const Vec3 normal = drawing_plane_normal(index);
    const DisplaySizes sizes = display_sizes(index);
    const Vec3 u = vec_normalize(vec_sub(r, c));
    const Vec3 w = vec_normalize(vec_cross(normal, u));

    set_display_colour(mode);
    // The line stops at the arrow base, one arrow length short of r. The leader then starts again
    // from the tip itself.
    line(c, point_along(r, u, -sizes.arrow_length));
    move_to(r);
    draw_to(e);
    draw_to(t);
    draw_end_mark(1, r, u, w, -sizes.arrow_length, sizes.arrow_half_width, -sizes.dot_radius);
    draw_cross(c);
    draw_value_text(index, is_object_defined(item), t, value);
}

void draw_radius_value_item(std::int32_t mode, ObjectRef item, PlaneValue pick) {
    const ObjectRef arc_ref = sized_arc(item);
    // Both a missing arc and a reference of another type end here, before the arc is evaluated.
    if (arc_ref.serial <= 0 || object_type(arc_ref) != ModelType::ARC) return;
    const DisplaySizes sizes = display_sizes(0);
    const ArcRecord arc = eval_circle(arc_ref);
    const ValueRecord value = eval_value(item);
    const Axis axis = arc_axis(arc);
    const Vec3 centre = axis.point;
    Vec3 d;
    // The radii are compared exactly: only equal ones count as a circle, which can be measured in
    // whatever direction the pick lies.
    if (arc.radius1 == arc.radius2) {
        d = vec_perpendicular_part(centre, pick.point, pick.direction);
    } else {
        // An ellipse: towards the axis end whose radius is nearer the value,
        // on the pick's side.
        const Vec3 reference =
            std::fabs(value.value - arc.radius1) < std::fabs(value.value - arc.radius2) ? arc.ref0 : arc.ref90;
        // With a value of 4 and radii 4 and 7 the differences are 0 and 3, so ref0 is taken; a tie
        // takes ref90.
        d = vec_sub(reference, centre);
        // A negative distance puts the pick behind the plane through the centre square to d, so d
        // is reversed to the opposite axis end.
        if (signed_plane_distance(pick.point, centre, d) < 0.0) d = vec_sub(centre, reference);
    }
    const Vec3 u = vec_normalize(d);
    const Vec3 w = vec_normalize(vec_cross(vec_normalize(axis.direction), u));
    // Here the length is the item's value, not a radius of the arc. A value of 4 with a full text
    // height of 3 puts the arrow tip at 4 and the text at 7 from the centre.
    const Vec3 q = point_along(centre, u, value.value);
    const Vec3 t = point_along(q, u, display_text_heights(0).full);

    set_display_colour(mode);
    line(centre, q);
    draw_end_mark(1, q, u, w, -sizes.arrow_length, sizes.arrow_half_width, -sizes.dot_radius);
    draw_cross(centre);
    draw_value_text(0, is_object_defined(item), t, value);
}

}  // namespace kv
