// The display of value items: the entry that picks the drawer by kind, the
// sizes, colour, end marks and value text every drawer shares, and the
// drawing of linear and ordinate values.
#include "dimensions/display/dimension_display.h"

#include <cmath>
#include <string>

#include "dimensions/display/angular_display.h"
#include "dimensions/display/radial_display.h"
#include "dimensions/styles/dimension_defaults.h"
#include "dimensions/styles/dimension_variables.h"
#include "dimensions/styles/value_text.h"
#include "dimensions/write/definition_point_builders.h"
#include "foundation/colours/colours.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/graphics/stroke_font.h"
#include "foundation/graphics/temporary_graphics.h"
#include "foundation/host_layer/ucs_frame.h"
#include "foundation/settings/settings.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/plane_chains.h"
#include "model/services/command_services.h"
#include "model/value_tables.h"

namespace kv {
namespace {

constexpr std::int32_t kHeightSite = 9901;
constexpr std::int32_t kSizesSite = 9902;
constexpr std::int32_t kOrdinateSite = 9909;
constexpr std::int32_t kLinearSite = 9910;
constexpr std::int32_t kTextSite = 9912;

constexpr std::int32_t kLinearDisplayClass = 102;
constexpr std::int32_t kAngularDisplayClass = 103;

// This one size replaces the dimension variables wherever display_sizes finds none, so changing it
// rescales each item drawn without them.
double g_fallback_size = 1.0;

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

// Tags of the centre-plane constraints: arrows at both ends.
bool has_both_arrows(ObjectRef item) {
    const std::int32_t tag = get_dimension_value_tag(item);
    return tag == 9 || tag == 10;
}

// All four are type 6 with flags: 70 adds 64, 134 adds 128 and 198 adds both.
bool is_ordinate_type(std::int32_t type) { return type == 6 || type == 70 || type == 134 || type == 198; }

void line(Vec3 a, Vec3 b) {
    move_to(a);
    draw_to(b);
}

// A defined value is put in brackets, so a defined angle of 45 becomes "(45$d)". A kind outside
// the cases returns before the brackets are added, and the empty text makes draw_value_text draw
// nothing.
std::string formatted(ValueKind kind, bool defined, const std::string& value) {
    std::string text;
    switch (kind) {
        case ValueKind::LINEAR:
        case ValueKind::LINEAR_SIZE: text = value; break;
        case ValueKind::DIAMETRAL: text = "$c" + value; break;
        case ValueKind::RADIAL: text = "R" + value; break;
        case ValueKind::ANGULAR:
        case ValueKind::ANGULAR_SIZE: text = value + "$d"; break;
        default: return {};
    }
    return defined ? "(" + text + ")" : text;
}

}  // namespace

// The reference leads to one static instance, so whatever is set through it holds for every later
// drawing.
DimensionDisplayServices& dimension_display_services() {
    static DimensionDisplayServices services;
    return services;
}

double display_fallback_size() { return g_fallback_size; }
void set_display_fallback_size(double size) { g_fallback_size = size; }
void reset_dimension_display() { g_fallback_size = 1.0; }

DisplaySizes display_sizes(std::int32_t index) {
    // The variables are looked up only for a valid index, and the null test below then covers both
    // an invalid index and a record without variables.
    const DimensionVariables* v = entity_index_ok(kSizesSite, index) == 1 ? dimension_variables(index) : nullptr;
    if (v == nullptr) {
        const double f = g_fallback_size;
        // A fallback size of 2 gives an arrow 2 long with a half width of 0.333, extension and
        // origin offset 2, and a dot radius of 1.
        return {f, f * 0.1665, f, f, f * 0.5};
    }
    const double s = v->DIMSCALE;
    // All the sizes are scaled here: DIMASZ 2.5 with DIMSCALE 2 gives an arrow of 5, a half width
    // of 0.8325 and a dot radius of 2.75.
    return {v->DIMASZ * s, v->DIMASZ * 0.1665 * s, v->DIMEXE * s, v->DIMEXO * s, v->DIMASZ * 0.55 * s};
}

TextHeights display_text_heights(std::int32_t index) {
    // The dimension's own text height needs all four conditions, and the index is checked before
    // it is used for the kind and the variables. If one fails, the general text height applies.
    if (settings_state().active.switches.use_autocad_variables != 0 && entity_index_ok(kHeightSite, index) == 1 &&
        entity_kind(index) == EntityKind::DIMENSION && dimension_variables(index) != nullptr) {
        const double h = dimension_dimtxt_scaled(index);
        return {h, h};
    }
    TextHeights heights;
    text_height(heights.small, heights.full);
    return heights;
}

// The colour holds for the strokes that follow, so the drawers call this before their first line.
void set_display_colour(std::int32_t mode) { set_draw_colour(mode == 1 ? highlight_colour() : rubber_band_colour()); }

void draw_end_mark(std::int32_t kind, Vec3 point, Vec3 direction, Vec3 side, double length, double half_width,
                   double radius) {
    // Kind 1 is an arrow with its tip at the point; the tip is repeated to fill the fourth corner.
    // A negative length puts the base on the other side, which turns the arrow round.
    if (kind == 1) {
        const Vec3 base = point_along(point, direction, length);
        const Vec3 head[4] = {point_along(base, side, -half_width), point_along(base, side, half_width), point, point};
        draw_polygon(0, 4, head);
        return;
    }
    // The dot is an octagon. Three points a quarter turn apart give the two diagonals between
    // them, and negative radii supply the opposite corners, listed in order round the rim. A
    // negative radius swaps opposite corners and leaves the shape unchanged.
    const Vec3 a = point_along(point, direction, radius);
    const Vec3 c = point_along(point, side, radius);
    const Vec3 b = point_along(point, direction, -radius);
    const Vec3 u1 = vec_normalize(vec_sub(midpoint(a, c), point));
    const Vec3 u2 = vec_normalize(vec_sub(midpoint(c, b), point));
    const Vec3 dot[8] = {a,
                         point_along(point, u1, radius),
                         c,
                         point_along(point, u2, radius),
                         b,
                         point_along(point, u1, -radius),
                         point_along(point, side, -radius),
                         point_along(point, u2, -radius)};
    draw_polygon(0, 8, dot);
}

std::string display_value_text(std::int32_t index, int defined, const ValueRecord& value) {
    const bool dimension = entity_index_ok(kTextSite, index) == 1;
    double factor = 1.0;
    // DIMLFAC applies to linear values only; an angle must not be scaled by it. A factor of zero
    // or less is ignored and 1 is kept.
    if (dimension && value.display_class == kLinearDisplayClass) {
        const DimensionVariables* v = dimension_variables(index);
        if (v != nullptr && v->DIMLFAC > 0.0) factor = v->DIMLFAC;
    }
    std::int32_t units = dimension_units_format(index);
    // A format of -1 means that the dimension gives none, and the default is then chosen by
    // display class.
    if (units == -1)
        units = value.display_class == kAngularDisplayClass ? default_angular_units() : default_linear_units();
    std::string text;
    value_to_text(units, value, text, factor);
    return formatted(value.dimension_kind, defined == 1, text);
}

void draw_value_text(std::int32_t index, int defined, Vec3 position, const ValueRecord& value) {
    const std::string text = display_value_text(index, defined, value);
    if (!text.empty()) draw_text_centred(0, position, text);
}

void draw_dimension_value(std::int32_t mode, PlaneValue pick, ObjectRef item) {
    switch (stored_value(item).dimension_kind) {
        case ValueKind::LINEAR:
        case ValueKind::LINEAR_SIZE: draw_linear_value(mode, item, pick); break;
        case ValueKind::DIAMETRAL: draw_diametral_value(mode, item, pick); break;
        case ValueKind::RADIAL: draw_radial_value(mode, item, pick); break;
        case ValueKind::ANGULAR:
        case ValueKind::ANGULAR_SIZE: draw_angular_value(mode, item, pick); break;
        default: break;
    }
}

void draw_linear_value(std::int32_t mode, ObjectRef item, PlaneValue pick) {
    const std::int32_t index = object_entity_index(item);
    // The index has to be checked first, because the ordinate test dereferences the record.
    if (entity_index_ok(kLinearSite, index) == 0) {
        draw_linear_value_item(mode, item, pick);
    } else if (is_ordinate_type(entity_record(index)->dimension().dimension_type)) {
        draw_ordinate_dimension(mode, item, index);
    } else {
        draw_linear_dimension(mode, item, index);
    }
}

void draw_linear_dimension(std::int32_t mode, ObjectRef item, std::int32_t index) {
    const EntityRecord* r = entity_record(index);
    if (r == nullptr) return;
    Vec3 p1, p2, p3, p4;
    linear_definition_points(index, &p1, &p2, &p3, &p4);
    const ValueRecord value = eval_value(item);
    const DisplaySizes sizes = display_sizes(index);
    const int defined = is_object_defined(item);
    // Without both planes there is no direction to draw along, and only the value text appears.
    if (is_plane(r->surface_1) && is_plane(r->surface_2)) {
        const PlaneValue first = current_plane(r->surface_1);
        const PlaneValue second = current_plane(r->surface_2);
        // Origins on the dimension line would leave no extension lines:
        // move both off it across the drawing plane.
        if (point_distance(p3, p2) == 0.0) {
            const Vec3 k = vec_cross(current_plane(r->dimension_plane).direction, first.direction);
            p1 = point_along(p1, k, sizes.extension);
            p2 = point_along(p2, k, sizes.extension);
        }
        const bool both = has_both_arrows(item);
        // The dimension line runs from q, the foot of p3 on the first plane, to p3. A nonzero
        // sixth offset moves q along the second plane's direction.
        Vec3 q = project_point_to_plane(p3, first.point, first.direction);
        const double line_offset = r->dimension().offsets[5];
        if (line_offset != 0.0) q = offset_point(q, second.direction, line_offset);
        const Vec3 t1 = vec_normalize(vec_sub(q, p1));
        const Vec3 t2 = vec_normalize(vec_sub(p3, p2));
        // t1 and t2 run along the extension lines away from their origins, and u runs across them
        // along the dimension line. The marks depend on u leading from q towards p3.
        const Vec3 u = vec_normalize(perpendicular_from_line(p1, t1, p3));
        const Vec3 w = vec_normalize(t2);
        // The dimension's own DIMEXO, unscaled; a record without variables
        // takes the origin offset of the fallback sizes.
        const DimensionVariables* v = dimension_variables(index);
        const double gap = v != nullptr ? v->DIMEXO : sizes.origin_offset;

        set_display_colour(mode);
        // The line stops at the base of an arrow so that it does not run through the head; with a
        // dot at the first end it starts at q itself.
        line(both ? point_along(q, u, sizes.arrow_length) : q, point_along(p3, u, -sizes.arrow_length));
        draw_end_mark(both ? 1 : 0, q, u, w, sizes.arrow_length, sizes.arrow_half_width, sizes.dot_radius);
        // The negative length lays this arrow back along u, so its tip is at p3 and its body lies
        // between the two ends.
        draw_end_mark(1, p3, u, w, -sizes.arrow_length, sizes.arrow_half_width, -sizes.dot_radius);
        // Each extension line goes past the dimension line by the extension and stops short of its
        // origin by the gap.
        line(point_along(q, t1, sizes.extension), point_along(p1, t1, gap));
        line(point_along(p3, t2, sizes.extension), point_along(p2, t2, gap));
    }
    draw_value_text(index, defined, p4, value);
}

// The passed item is ignored: value and defined state come from the record's own object.
void draw_ordinate_dimension(std::int32_t mode, ObjectRef, std::int32_t index) {
    if (entity_index_ok(kOrdinateSite, index) == 0) return;
    const DimensionVariables* v = dimension_variables(index);
    if (v == nullptr) return;
    const EntityRecord& r = *entity_record(index);
    Vec3 datum, text, feature, leader_end;
    ordinate_definition_points(index, &datum, &text, &feature, &leader_end);
    const ValueRecord value = stored_value(r.object);
    const PlaneValue b = current_plane(r.surface_2);
    // The leader bends between the second surface and this parallel place, which lies the second
    // offset away along the surface's direction.
    const Vec3 m = point_along(b.point, b.direction, r.dimension().offsets[1]);
    const Vec3 c = midpoint(feature, leader_end);
    // Projecting the same midpoint on both levels makes the step between k1 and k2 perpendicular
    // to them. With the surface at height 0, an offset of 5, the feature at (0, 0) and the leader
    // end at (20, 5), k1 is (10, 0) and k2 is (10, 5).
    const Vec3 k1 = project_point_to_plane(c, b.point, b.direction);
    const Vec3 k2 = project_point_to_plane(c, m, b.direction);
    // The leader starts DIMEXO away from the feature, without DIMSCALE.
    const Vec3 start = point_along(feature, vec_normalize(vec_sub(k1, feature)), v->DIMEXO);

    set_display_colour(mode);
    draw_cross(datum);
    move_to(start);
    draw_to(k1);
    draw_to(k2);
    draw_to(leader_end);
    draw_value_text(index, is_object_defined(r.object), text, value);
}

// The sources are tried in order: the current UCS normal once points are prepared, then the planes
// of the second origin, and without that origin the cross product of plane direction and pick
// normal.
Vec3 value_item_plane_normal(Vec3 pick_normal, const PlaneValue& plane) {
    if (dimension_display_services().points_prepared() == 1) return vec_normalize(ucs_frame().xy_plane.direction);
    const PartOrigin& origin = second_origin();
    if (origin.set != 1) return vec_cross(plane.direction, pick_normal);
    PlaneValue p[3];
    double a[3];
    for (int i = 0; i < 3; ++i) {
        ObjectRef ref = origin.planes[i];
        get_plane(&ref, &p[i]);
        a[i] = std::fabs(vector_angle(plane.direction, p[i].direction));
    }
    // Of the two planes left after the one nearest in angle to the plane,
    // the one nearer in angle to the pick normal; the later on a tie.
    int first = 0, second = 1;
    // The default pair drops plane 2, and so do ties for the smallest angle. Angles of 90, 0 and
    // 90 drop plane 1 and leave planes 0 and 2.
    if (a[1] < a[0] && a[1] < a[2]) {
        first = 0, second = 2;
    } else if (a[0] < a[1] && a[0] < a[2]) {
        first = 1, second = 2;
    }
    const double to_first = std::fabs(vector_angle(p[first].direction, pick_normal));
    const double to_second = std::fabs(vector_angle(p[second].direction, pick_normal));
    return to_first < to_second ? p[first].direction : p[second].direction;
}

void draw_linear_value_item(std::int32_t mode, ObjectRef item, PlaneValue pick) {
    Vec3 at = pick.point;
    std::int32_t found = 0;
    // The pick is carried along its viewing direction onto the UCS plane; if there is no
    // intersection, the pick point itself is used.
    const Vec3 hit = line_plane_intersection(ucs_frame().xy_plane, LineValue{pick.point, pick.direction}, found);
    if (found == 1) at = hit;

    const ObjectRef c = command_services().dimension_counterpart(item);
    const ValueRecord value = stored_value(item);
    const DisplaySizes sizes = display_sizes(0);
    // The dimension line stands this far off the measured points. At the fallback size of 1 that
    // is 4 + 1 = 5.
    const double gap = 4.0 * sizes.arrow_length + sizes.origin_offset;
    const ObjectRef b = follow_plane_chain(CHAIN_PARENT, c);
    if (!is_plane(b) || !is_plane(c)) return;
    const bool both = has_both_arrows(item);
    const PlaneValue base = current_plane(b);
    const PlaneValue counterpart = current_plane(c);
    // Both feet come from the same point, so the line between them measures the planes at the
    // place of the pick.
    const Vec3 a = project_point_to_plane(at, base.point, base.direction);
    const Vec3 d = project_point_to_plane(at, counterpart.point, counterpart.direction);
    const int defined = is_object_defined(item);
    // With a secondary value of 0 the text between the two feet is all that is shown, without
    // lines, marks or cross.
    if (value.secondary_value == 0.0) {
        draw_value_text(0, defined, midpoint(a, d), value);
        return;
    }
    const Vec3 w = vec_sub(d, a);
    const Vec3 nrm = value_item_plane_normal(pick.direction, counterpart);
    // Both ends are brought into one plane through d, so that the whole figure is flat even if w
    // leans out of it.
    const Vec3 a1 = project_point_to_plane(a, d, nrm);
    const Vec3 d1 = project_point_to_plane(d, d, nrm);
    // n is perpendicular to the measured direction within the drawing plane and sets the side on
    // which the dimension line is placed.
    Vec3 n = vec_normalize(vec_cross(nrm, w));
    const Vec3 wu = vec_normalize(w);
    ObjectRef highlighted = dimension_display_services().highlighted_line();
    if (highlighted.serial > 0) {
        LineValue l{};
        get_line(&highlighted, &l);
        // The line's ends are its point and its point plus direction, so the direction carries the
        // full length. The end farther from d1 shows which way the line extends.
        const Vec3 far_end = point_distance(d1, l.point) < point_distance(d1, vec_add(l.point, l.direction))
                                 ? vec_add(l.point, l.direction)
                                 : l.point;
        // Swapping the factors of the cross product reverses n, which brings the dimension line to
        // the side where the highlighted line extends.
        if (signed_plane_distance(far_end, d1, n) < 0.0) n = vec_normalize(vec_cross(wu, nrm));
    }
    const Vec3 s1 = point_along(a1, n, gap);
    const Vec3 s2 = point_along(d1, n, gap);

    set_display_colour(mode);
    line(both ? point_along(s1, wu, sizes.arrow_length) : s1, point_along(s2, wu, -sizes.arrow_length));
    draw_end_mark(both ? 1 : 0, s1, wu, n, sizes.arrow_length, sizes.arrow_half_width, sizes.dot_radius);
    draw_end_mark(1, s2, wu, n, -sizes.arrow_length, sizes.arrow_half_width, -sizes.dot_radius);
    // Each extension line is built from its outer end x back towards the measured points. At the
    // fallback size of 1, s lies at 5 along n, x at 6 and y at 1, which leaves a gap of 1 at the
    // origin.
    for (const Vec3 s : {s1, s2}) {
        const Vec3 x = point_along(s, n, sizes.extension);
        const Vec3 y = point_along(project_point_to_plane(x, d1, n), n, sizes.origin_offset);
        line(x, y);
    }
    // The cross marks the point on the UCS plane that the feet were projected from, not an end of
    // the dimension.
    draw_cross(at);
    draw_value_text(0, defined, midpoint(s1, s2), value);
}

}  // namespace kv
