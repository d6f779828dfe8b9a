// The builders of curve pairs. They are called by the curves-tangent walk
// (curves_tangent.cpp), one pair at a time, and call down only: the arc-line
// pair hands its curves to the line-arc builder, the builders attach end
// points and make value items, cylinders and constructions; none of them
// walks the curve list or calls the walk again, so the calls between the two
// files always end with the pair they were given.
#include "constraints/curves/curve_pairs.h"

#include <cmath>

#include "constraints/constraint_count.h"
#include "constraints/contact/curve_contact.h"
#include "constraints/curves/curves_tangent.h"
#include "constraints/tangency/plane_tangent.h"
#include "dimensions/records/equal_links.h"
#include "drawing/attach/point_attachment.h"
#include "drawing/complete/geometry_completion.h"
#include "foundation/geometry/arcs.h"
#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/arc_objects.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/plane_chains.h"
#include "model/objects/point_objects.h"
#include "model/objects/value_items.h"
#include "model/services/drawing_services.h"
#include "model/value_records.h"
#include "model/value_tables.h"

namespace kv {

namespace {

constexpr std::int32_t kTangentLinkSite = 414;
constexpr std::int32_t kCentreOnTangentCylinderSite = 419;

bool same(ObjectRef a, ObjectRef b) { return a.serial == b.serial; }
bool present(ObjectRef r) { return r.serial > 0; }

bool feature_marked(ObjectRef object) {
    std::int32_t value = 0;
    return get_feature_mark(object, &value) == 1;
}

// The sites of one curve's two ends: the attachments to the first and to
// the second surface at the start, then at the end, and the check flag.
struct EndSites {
    std::int32_t start_first, start_second, end_first, end_second, check;
};

// A line's ends are its defining points, an arc's its start and end points.
bool curve_ends(ObjectRef curve, ObjectRef* start, ObjectRef* end) {
    if (object_type(curve) == ModelType::LINE) return line_defining_members(curve, start, end) == 1;
    if (object_type(curve) == ModelType::ARC) return arc_end_points(curve, start, end) == 1;
    return false;
}

// Each end of `curve` that lay on `other` goes onto both surfaces.
void attach_ends_lying_on(ObjectRef curve, ObjectRef other, const EndSites& sites, ObjectRef s1, ObjectRef s2) {
    ObjectRef start, end;
    if (!curve_ends(curve, &start, &end)) return;
    if (point_was_on_curve(other, start) == 1) {
        attach_point_to_surface(sites.start_first, sites.check, start, s1);
        attach_point_to_surface(sites.start_second, sites.check, start, s2);
    }
    if (point_was_on_curve(other, end) == 1) {
        attach_point_to_surface(sites.end_first, sites.check, end, s1);
        attach_point_to_surface(sites.end_second, sites.check, end, s2);
    }
}

// The surfaces the arc's centre stands on besides the drawing plane that
// are present, counted.
int tied_count(ObjectRef second, ObjectRef third) { return (present(second) ? 1 : 0) + (present(third) ? 1 : 0); }

std::int32_t value_fixed(ObjectRef object) {
    std::int32_t fixed = 0, drawn = 0;
    value_fixed_and_drawn(object, &fixed, &drawn);
    return fixed;
}

// Both surfaces are CYLINDERs and one of them is built on the other arc's
// cylinder (the centre already keeps its distance from that arc).
bool centre_tied_around(ObjectRef s2, ObjectRef s3, ObjectRef cylinder) {
    if (object_type(s2) != ModelType::CYLINDER || object_type(s3) != ModelType::CYLINDER) return false;
    return same(get_member(1, s2), cylinder) || same(get_member(1, s3), cylinder);
}

// Neither centre is tied: a full circle leads, then an arc whose circle
// holds an end of the other.
std::int32_t lead_of_free_centres(ObjectRef a, ObjectRef b) {
    const ArcRecord ra = stored_arc(a);
    const ArcRecord rb = stored_arc(b);
    if (arc_is_full_circle(ra) == 1) return 2;
    if (arc_is_full_circle(rb) == 1) return 1;
    if (point_on_arc(rb.start, ra) == 1 || point_on_arc(rb.end, ra) == 1) return 2;
    if (point_on_arc(ra.start, rb) == 1 || point_on_arc(ra.end, rb) == 1) return 1;
    return 2;
}

// One surface on each side: the fixed and drawn values decide.
std::int32_t lead_of_one_each(ObjectRef a2, ObjectRef b2, std::int32_t fixed_a, std::int32_t fixed_b) {
    std::int32_t fa = 0, da = 0, fb = 0, db = 0;
    value_fixed_and_drawn(a2, &fa, &da);
    value_fixed_and_drawn(b2, &fb, &db);
    if (fb == 1) return 2;
    if (fa == 1) return 1;
    if (fixed_b == 0) return 2;
    if (fixed_a == 0) return 1;
    if (da == 1) return 2;
    if (db == 1) return 1;
    return 2;
}

// The distance of the follower's centre from the leader's axis at which
// the arcs touch, and the orientation word of the value that keeps it.
struct Tangency {
    double distance;
    std::int32_t orientation;
};

Tangency tangency_of(const ArcRecord& x, const ArcRecord& y) {
    const double rx = x.radius1;
    const double ry = y.radius1;
    const Vec3 touch = rx > ry ? vec_add(x.centre, vec_scale(vec_normalize(vec_sub(y.centre, x.centre)), rx))
                               : vec_add(y.centre, vec_scale(vec_normalize(vec_sub(x.centre, y.centre)), ry));
    const double s = signed_plane_distance(y.centre, touch, vec_normalize(vec_sub(touch, x.centre)));
    if (s >= 0.0) return {rx + ry, 1};
    return {std::fabs(rx - ry), rx > ry ? -1 : -2};
}

// The follower's centre on a new cylinder concentric with the leader's at
// the tangent distance, its offset following the follower's radius; the
// ends where the arcs meet put on both circles.
std::int32_t new_tangency(ObjectRef x, ObjectRef y, const CylinderRecord& tangent, const ValueRecord& offset) {
    const ObjectRef ry = cylinder_radius_value(arc_cylinder(y));
    const ObjectRef cx = arc_cylinder(x);
    const ObjectRef cy = arc_cylinder(y);
    const ObjectRef v = create_value_item(current_model(), offset);
    link_equal_dimensions(v, ry, kTangentLinkSite);
    const ObjectRef k = create_cylinder(current_model(), tangent);
    define_concentric_cylinder(k, cx, v);
    attach_point_to_surface(kCentreOnTangentCylinderSite, 1, arc_centre_point(y), k);
    ObjectRef start, end;
    if (arc_end_points(y, &start, &end) == 1) {
        attach_end_on_both_arcs(1, start, x, cx, cy);
        attach_end_on_both_arcs(2, end, x, cx, cy);
    }
    if (arc_end_points(x, &start, &end) == 1) {
        attach_end_on_both_arcs(3, start, y, cx, cy);
        attach_end_on_both_arcs(4, end, y, cx, cy);
    }
    ++dimension_constraint_count();
    return 1;
}

// Which of the three radius items becomes the tangent value of the other
// two (0 for none): the one without a drawing entity, else the youngest
// free one.
std::int32_t tangent_value_case(ObjectRef rx, ObjectRef ry, ObjectRef rd) {
    const std::int32_t ex = object_entity_index(rx);
    const std::int32_t ey = object_entity_index(ry);
    const std::int32_t ed = object_entity_index(rd);
    if (ey == 0) return 2;
    if (ex == 0) return 1;
    if (ed == 0) return 3;
    if (ex > ey && ex > ed && is_object_defined(rx) == 0) return 1;
    if (ey > ex && ey > ed && is_object_defined(ry) == 0) return 2;
    if (is_object_defined(rd) == 0) return 3;
    return 0;
}

// The follower's centre already stands on the concentric cylinder m at the
// tangent distance: one radius item follows the other two.
std::int32_t existing_tangency(ObjectRef x, ObjectRef y, ObjectRef m) {
    const ObjectRef cx = arc_cylinder(x);
    const ObjectRef cy = arc_cylinder(y);
    const ObjectRef rx = cylinder_radius_value(cx);
    const ObjectRef ry = cylinder_radius_value(cy);
    ObjectRef rd = cylinder_radius_value(get_member(1, m));
    std::int32_t which = 0;
    if (same(rd, rx)) {
        rd = cylinder_radius_value(m);
        which = 4;
    } else {
        which = tangent_value_case(rx, ry, rd);
    }
    if (which != 0) {
        const double xs = stored_value_record(rx).secondary_value;
        const double ys = stored_value_record(ry).secondary_value;
        const double ds = stored_value_record(rd).secondary_value;
        struct Choice {
            ObjectRef item, first, second;
            double value;
        };
        const Choice choice = which == 1   ? Choice{rx, rd, ry, ds - 2.0 * ys}
                              : which == 2 ? Choice{ry, rd, rx, (ds - xs) * 0.5}
                              : which == 3 ? Choice{rd, rx, ry, xs + 2.0 * ys}
                                           : Choice{ry, rd, rx, ds - 2.0 * xs};
        ValueRecord r = make_value_record(choice.value, stored_value_record(choice.item).dimension_kind);
        r.sign = r.sign < 1 ? -which : which;
        ObjectRef item = choice.item;
        set_saved_dimension_value(&item, &r);
        set_dimension_value(&item, &r);
        define_tangent_value(item, choice.first, choice.second);
    }
    ObjectRef start, end;
    if (arc_end_points(x, &start, &end) == 1) {
        for (const auto& [point, site] : {std::pair{start, 411}, {end, 413}}) {
            attach_point_to_surface(site, 1, point, cx);
            attach_point_to_surface(site + 1, 1, point, cy);
        }
    }
    if (arc_end_points(y, &start, &end) == 1) {
        for (const auto& [point, site] : {std::pair{start, 415}, {end, 417}}) {
            attach_point_to_surface(site, 1, point, cx);
            attach_point_to_surface(site + 1, 1, point, cy);
        }
    }
    if (which == 0) return 0;
    ++dimension_constraint_count();
    return 1;
}

}  // namespace

ObjectRef curve_surface(ObjectRef curve) {
    if (object_type(curve) == ModelType::ARC) return arc_cylinder(curve);
    if (object_type(curve) != ModelType::LINE) return ObjectRef{};
    // The line's own plane: of the two surfaces that bound it, the one that
    // is not the drawing's plane.
    ObjectRef first, second;
    if (get_end_members(curve, &first, &second) == 0) return ObjectRef{};
    return same(first, drawing_services().ucs_xy_plane()) ? second : first;
}

ObjectRef touching_line_plane(ObjectRef line, ObjectRef arc) {
    ObjectRef e1, e2, s1, s2;
    const bool bounded = get_end_members(line, &e1, &e2) == 1;
    if (curves_touch(3, line, arc) == 1 && bounded && arc_surfaces(arc, &s1, &s2) == 1) {
        // The surface the line shares with the arc is the drawing's plane;
        // the other one is the line's own.
        if (same(e1, s1) || same(e1, s2)) return e2;
        if (same(e2, s1) || same(e2, s2)) return e1;
        if (plane_touches_arc(4, arc, e1) == 1) return e1;
        if (plane_touches_arc(5, arc, e2) == 1) return e2;
        return ObjectRef{};
    }
    if (curves_touch(4, line, arc) == 1 && bounded) {
        if (plane_touches_arc(6, arc, e1) == 1) return e1;
        if (plane_touches_arc(7, arc, e2) == 1) return e2;
    }
    return ObjectRef{};
}

std::int32_t no_extra_relation(ObjectRef, ObjectRef) { return 0; }

void attach_meeting_ends(ObjectRef c1, ObjectRef c2) {
    ObjectRef a1, a2, b1, b2;
    get_defining_surfaces(c1, &a1, &a2);
    get_defining_surfaces(c2, &b1, &b2);
    ObjectRef s1, s2;
    if (same(b1, a1)) {
        s1 = a2;
        s2 = b2;
    } else if (same(b2, a1)) {
        s1 = a2;
        s2 = b1;
    } else if (same(b1, a2)) {
        s1 = a1;
        s2 = b2;
    } else if (same(b2, a2)) {
        s1 = a1;
        s2 = b1;
    }
    if (!present(s1) || !present(s2)) return;
    const bool first_is_line = object_type(c1) == ModelType::LINE;
    attach_ends_lying_on(c1, c2, first_is_line ? EndSites{424, 425, 426, 427, 1} : EndSites{420, 421, 422, 423, 0}, s1,
                         s2);
    const bool second_is_arc = object_type(c2) == ModelType::ARC;
    attach_ends_lying_on(c2, c1, second_is_arc ? EndSites{428, 429, 430, 431, 0} : EndSites{432, 433, 434, 435, 1}, s1,
                         s2);
}

std::int32_t arc_line_pair(ObjectRef arc, ObjectRef line) {
    if (feature_marked(curve_surface(arc)) || feature_marked(curve_surface(line))) {
        count_curve_pair_skip(2);
        return 0;
    }
    return constrain_line_arc_tangent(line, arc);
}

std::int32_t arc_arc_pair(ObjectRef a, ObjectRef b) {
    const ObjectRef ca = curve_surface(a);
    const ObjectRef cb = curve_surface(b);
    if (feature_marked(ca) || feature_marked(cb)) {
        count_curve_pair_skip(4);
        return 0;
    }
    if (curves_touch(5, a, b) != 1) return 0;
    if (feature_marked(ca) || feature_marked(cb)) {
        count_curve_pair_skip(3);
        return 0;
    }
    switch (choose_leading_arc(a, b)) {
        case 1: return constrain_arcs_tangent(b, a);
        case 2: return constrain_arcs_tangent(a, b);
        case 3: attach_meeting_ends(a, b); return 0;
        default: return 0;
    }
}

std::int32_t choose_leading_arc(ObjectRef a, ObjectRef b) {
    ObjectRef a2, a3, b2, b3;
    centre_point_surfaces(a, &a2, &a3);
    centre_point_surfaces(b, &b2, &b3);
    const int tied_a = tied_count(a2, a3);
    const int tied_b = tied_count(b2, b3);
    const std::int32_t fixed_a = value_fixed(cylinder_radius_value(arc_cylinder(a)));
    const std::int32_t fixed_b = value_fixed(cylinder_radius_value(arc_cylinder(b)));
    switch (tied_a + tied_b) {
        case 0: return lead_of_free_centres(a, b);
        case 1:
            if (present(b2)) return value_fixed(b2) == 1 ? 2 : 1;
            if (present(a2)) return value_fixed(a2) == 1 ? 1 : 2;
            return 0;
        case 2:
            if (tied_a == 0) return centre_tied_around(b2, b3, arc_cylinder(a)) ? 3 : 1;
            if (tied_b == 0) return centre_tied_around(a2, a3, arc_cylinder(b)) ? 3 : 2;
            return lead_of_one_each(a2, b2, fixed_a, fixed_b);
        case 3: return present(a3) ? 2 : 1;
        default: return 0;
    }
}

std::int32_t constrain_arcs_tangent(ObjectRef leader, ObjectRef follower) {
    const ArcRecord x = stored_arc(leader);
    const ArcRecord y = stored_arc(follower);
    const Tangency t = tangency_of(x, y);
    CylinderRecord tangent = stored_cylinder(arc_cylinder(leader));
    tangent.radius1 = t.distance;
    tangent.radius2 = t.distance;
    ValueRecord offset = stored_value_record(cylinder_radius_value(arc_cylinder(follower)));
    offset.sign = t.orientation;
    offset.tag = 0;
    const ObjectRef m = get_member(2, arc_centre_point(follower));
    if (object_type(m) == ModelType::CYLINDER && object_construction(m) == CYLINDER_CONCENTRIC &&
        cylinders_equal(tangent, stored_cylinder(m)) == 1) {
        return existing_tangency(leader, follower, m);
    }
    return new_tangency(leader, follower, tangent, offset);
}

void attach_end_on_both_arcs(std::int32_t, ObjectRef point, ObjectRef arc, ObjectRef cylinder_1, ObjectRef cylinder_2) {
    const ArcRecord z = stored_arc(arc);
    const double off = std::fabs(point_distance(stored_point(point), z.centre) - z.radius1);
    if (off > geometry_tolerances().up_length) return;
    detach_object(point);
    attach_point_to_surface(409, 1, point, cylinder_1);
    attach_point_to_surface(410, 1, point, cylinder_2);
}

void centre_point_surfaces(ObjectRef arc, ObjectRef* second, ObjectRef* third) {
    ObjectRef first;
    point_surfaces(arc_centre_point(arc), &first, second, third);
}

void value_fixed_and_drawn(ObjectRef object, std::int32_t* fixed, std::int32_t* drawn) {
    ObjectRef v;
    switch (object_type(object)) {
        case ModelType::PLANE: v = plane_dimension_value(object); break;
        case ModelType::CYLINDER: v = cylinder_radius_value(object); break;
        case ModelType::DIMENSION: v = object; break;
        default: break;
    }
    *fixed = is_object_defined(v) == 1 || get_dimension_value_tag(v) != 0 ? 1 : 0;
    *drawn = object_entity_index(v) >= 1 ? 1 : 0;
}

}  // namespace kv
