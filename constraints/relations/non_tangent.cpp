/*
 * Relates pairs of parallel planes that stand equally far on either side of a cylinder's axis
 * without relying on a tangency. For each cylinder, the planes cutting its arcs are gathered from
 * linear dimensions and lines into one list, the list is searched for symmetric pairs, and each
 * pair found is tied to a middle plane through the arc's centre, with the radius linked in where
 * it fits. The list is counted from 1, and the entries of a built pair are nulled so that later
 * searches pass over them. Loops ask a numbered gate before each step, and a non-zero answer ends
 * them early with whatever has been done so far.
 */
#include "constraints/relations/non_tangent.h"

#include <algorithm>
#include <cmath>

#include "constraints/constraint_count.h"
#include "constraints/contact/curve_contact.h"
#include "constraints/relations/centre_plane.h"
#include "constraints/relations/curve_steps.h"
#include "constraints/relations/entity_boxes.h"
#include "constraints/tangency/plane_tangent.h"
#include "dimensions/records/equal_links.h"
#include "drawing/attach/point_attachment.h"
#include "drawing/ends/curve_end_points.h"
#include "foundation/geometry/arcs.h"
#include "foundation/geometry/axes.h"
#include "foundation/geometry/curve_record.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "foundation/runtime/break_gates.h"
#include "model/dependency_levels.h"
#include "model/entity_table.h"
#include "model/extents.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/arc_objects.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/plane_chains.h"
#include "model/services/drawing_services.h"
#include "model/value_tables.h"

namespace kv {

namespace {

// One gate per loop. The gates count calls, so a walk that skips records still has to report them,
// as collect_cutting_planes does.
constexpr SiteId kRadialPlaneGate = 3642;
constexpr SiteId kPartnerGate = 3643;
constexpr SiteId kPairGate = 3644;
constexpr SiteId kEntityGate = 3645;
constexpr SiteId kCylinderGate = 3646;
constexpr SiteId kArcGate = 3647;
constexpr int kExtentsOption = 7;
constexpr std::int32_t kPairTag = 4;
constexpr std::int32_t kCentreStepTag = 10;
constexpr std::int32_t kNotEligibleSite = 404;
constexpr std::int32_t kRadiusFollowsMeasureSite = 405;
constexpr std::int32_t kRadiusFollowsLeadSite = 406;
constexpr std::int32_t kLeadFollowsRadiusSite = 408;
constexpr std::int32_t kRadiusFollowsLeadAgainSite = 409;
constexpr std::int32_t kPairLinkSite = 410;
// Shares the number 408 with kLeadFollowsRadiusSite, but this one goes to attach_point_to_surface
// and the other to link_equal_dimensions.
constexpr std::int32_t kRadialAttachSite = 408;
constexpr std::int32_t kSquareAttachSite = 55;

bool has(ObjectRef r) { return r.serial != 0; }
// Two null references are not the same object, so an unset plane cannot match another unset plane.
bool same(ObjectRef x, ObjectRef y) { return x.serial != 0 && x.serial == y.serial; }
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
double up_length() { return geometry_tolerances().up_length; }

// The current position of the arc's centre: its centre point, else the
// centre of its value.
Vec3 centre_of(ObjectRef arc) {
    const ObjectRef centre = arc_centre_point(arc);
    if (object_type(centre) == ModelType::POINT) return stored_point(centre);
    return stored_arc(arc).centre;
}

// The signed distance of the point from the plane; NaN for no PLANE.
double signed_distance(ObjectRef plane, Vec3 p) {
    // NaN makes a later "<= tolerance" test false, so a missing plane fails the symmetry tests
    // without a check of its own.
    if (object_type(plane) != ModelType::PLANE) return std::nan("");
    const PlaneValue v = stored_plane(plane);
    return signed_plane_distance(p, v.point, v.direction);
}

bool listed(const std::vector<ObjectRef>& list, ObjectRef plane) {
    // Starts at 1 because element 0 is the unused placeholder of the counted list.
    for (std::size_t i = 1; i < list.size(); ++i)
        if (same(list[i], plane)) return true;
    return false;
}

void append_once(std::vector<ObjectRef>* list, ObjectRef plane) {
    // Also drops whatever is not a PLANE, so callers can hand over references that were left
    // unset.
    if (object_type(plane) == ModelType::PLANE && !listed(*list, plane)) list->push_back(plane);
}

bool is_linear_dimension(const EntityRecord& r) {
    if (r.kind != EntityKind::DIMENSION) return false;
    const std::int32_t t = r.dimension().dimension_type;
    // An exact match, not a mask: 128 and 129 are 0 and 1 with bit 128 set, while a value with
    // another bit set, such as 32 or 160, is refused.
    return t == 0 || t == 1 || t == 128 || t == 129;
}

// One side of a linear dimension: its surface when its point lies on the arc
// and the surface cuts the arc there, with the other surface when it lies as
// far on the other side of the centre.
void collect_dimension_side(ObjectRef arc, std::int32_t index, std::int32_t which, std::vector<ObjectRef>* list) {
    const EntityRecord& r = *entity_record(index);
    const ObjectRef own = which == 1 ? r.surface_1 : r.surface_2;
    const ObjectRef other = which == 1 ? r.surface_2 : r.surface_1;
    const ObjectRef point = which == 1 ? r.dimension().point_1 : r.dimension().point_2;
    if (object_type(own) != ModelType::PLANE || object_type(point) != ModelType::POINT || listed(*list, own)) return;
    const Vec3 c = centre_of(arc);
    const double d_own = signed_distance(own, c);
    // A plane exactly through the centre has no side to be mirrored from.
    if (!std::isfinite(d_own) || d_own == 0.0) return;
    if (point_on_arc(stored_point(point), stored_arc(arc)) != 1) return;
    // A surface tangent at its point touches the arc rather than cutting it, so it is left out.
    // The first argument is not read by the callee.
    if (extension_plane_tangent_at_point(which == 1 ? 3 : 4, arc, index, which) != 0) return;
    append_once(list, own);
    // The distances are signed, so with normals pointing the same way +5 and -5 sum to 0 and the
    // other surface joins the list, while +5 and +3 do not. This spares the other surface the test
    // of its own point on the arc.
    if (std::fabs(d_own + signed_distance(other, c)) <= up_length()) append_once(list, other);
}

// A line meeting the arc without touching it: its plane, and its end planes
// when its ends lie on the circle.
void collect_line_planes(ObjectRef arc, ObjectRef line, std::vector<ObjectRef>* list) {
    if (object_type(line) != ModelType::LINE || curves_meet(arc, line) != 1) return;
    ObjectRef own;
    // The call also hands back the line's plane in own, which is used below once the line is known
    // not to touch.
    if (line_touches_arc(4, arc, line, &own) != 0) return;
    append_once(list, own);
    ObjectRef q1, q2, m1, m2;
    if (line_member_planes(line, &q1, &q2) != 1) return;
    line_defining_members(line, &m1, &m2);
    if (m1.serial < 1) return;
    const Vec3 c = centre_of(arc);
    const double r = stored_arc(arc).radius1;
    const double d1 = point_distance(stored_point(m1), c);
    // The end planes count when the ends lie on the circle. For radius 5, a first end 5 from the
    // centre passes and one 7 away stops here, leaving just the line's own plane in the list.
    if (std::fabs(d1 - r) > up_length()) return;
    if (has(m2)) {
        // The second end is compared with the first end's distance, not with the radius, so it may
        // be off the circle by up to twice the tolerance.
        if (std::fabs(d1 - point_distance(stored_point(m2), c)) > up_length()) return;
        append_once(list, q1);
        append_once(list, q2);
    } else {
        // With one defining member there is one measured end, so just the first end plane is
        // taken.
        append_once(list, q1);
    }
}

std::int32_t link(ObjectRef follower, ObjectRef leader, std::int32_t site) {
    return link_equal_dimensions(follower, leader, site);
}

// Not eligible: the radius follows a width that stands already.
void tie_radius_to_standing_width(const CentreFacts& f, ObjectRef radius) {
    // A radius that is already defined keeps its value; linking is for an undefined one.
    if (is_object_defined(radius) == 1) return;
    ObjectRef width;
    // The first branch that holds decides, so at most one width is linked even when several planes
    // stand on one another.
    if (has(f.a_on_c) || has(f.a_on_b)) {
        width = f.va;
    } else if (has(f.b_on_a) || has(f.b_on_c)) {
        width = f.vb;
    } else if (has(f.c_on_a) || has(f.c_on_b)) {
        width = f.vc;
    }
    if (has(width)) link(radius, width, kNotEligibleSite);
}

// The item by which one plane stands one step from the other, either way.
ObjectRef direct_offset(ObjectRef first, ObjectRef second) {
    const ObjectRef v1 = plane_dimension_value(first);
    // A plane's value measures the step from its chain parent, so it counts as the offset between
    // the two only when that parent is the other plane. Otherwise the reverse direction is tried.
    if (has(v1) && same(follow_plane_chain(CHAIN_PARENT, first), second)) return v1;
    const ObjectRef v2 = plane_dimension_value(second);
    if (has(v2) && same(follow_plane_chain(CHAIN_PARENT, second), first)) return v2;
    return ObjectRef{};
}

// Two PLANEs parallel within the angle tolerance: planes that cross have no
// plane midway between them to be kept symmetric about.
bool roughly_parallel(ObjectRef a, ObjectRef b) {
    if (object_type(a) != ModelType::PLANE || object_type(b) != ModelType::PLANE) return false;
    return directions_parallel(stored_plane(a).direction, stored_plane(b).direction,
                               geometry_tolerances().angle_sine) == 1;
}

bool tagged_as_pair(ObjectRef item) { return has(item) && get_dimension_value_tag(item) == kPairTag; }

// The boxes of the walk for the planes cutting an arc, grown well past the
// tolerances of its tests (which decide).
double cutting_margin() {
    const GeometryTolerances& t = geometry_tolerances();
    // With tolerances of 1e-8 the margin is 1e-5; with 1e-10 the scaled value would be 1e-7 and
    // the floor of 1e-6 applies. Too small a margin would lose planes that the exact tests accept.
    return std::max({1e3 * t.geometry_tolerance, 1e3 * t.up_length, 1e-6});
}

// A point that is not finite leaves the box not finite: no box answers for it.
void add_to(XYBox* box, Vec3 p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
        box->lo_x = std::nan("");
        return;
    }
    // The box's value must stay the first argument: std::min returns its first argument when the
    // comparison with NaN is false, so a lo_x already set to NaN survives later points.
    box->lo_x = std::min(box->lo_x, p.x);
    box->lo_y = std::min(box->lo_y, p.y);
    box->hi_x = std::max(box->hi_x, p.x);
    box->hi_y = std::max(box->hi_y, p.y);
}

// The corners are inverted, so the first point added becomes both of them: (3, 4) gives a box from
// (3, 4) to (3, 4).
constexpr XYBox kEmptyBox{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};

bool add_point_object(XYBox* box, ObjectRef point) {
    if (object_type(point) != ModelType::POINT) return false;
    add_to(box, stored_point(point));
    return true;
}

// Where a record may add a plane for an arc: a linear dimension only when
// one of its points lies on the arc, a line only when it or one of its ends
// meets the arc. Lines without ends are asked for every arc.
BoxAnswer cutting_box(std::int32_t index, XYBox* box) {
    // This has to admit at least the records that the visit in collect_cutting_planes can use; a
    // kind added there needs an answer here too, or the walk by place misses it.
    const EntityRecord& r = *entity_record(index);
    *box = kEmptyBox;
    if (is_linear_dimension(r)) {
        // Both points are added before the test below; joining the calls with || would leave the
        // second point out of the box.
        const bool first = add_point_object(box, r.dimension().point_1);
        const bool second = add_point_object(box, r.dimension().point_2);
        return first || second ? BoxAnswer::Boxed : BoxAnswer::Skip;
    }
    if (entity_kind(index) == EntityKind::X_LINE || entity_kind(index) == EntityKind::RAY_LINE)
        return BoxAnswer::Always;
    if (entity_kind(index) != EntityKind::LINE || object_type(r.object) != ModelType::LINE) return BoxAnswer::Skip;
    const LineValue line = stored_line(r.object);
    add_to(box, line.point);
    // The direction spans the whole segment, so point (1, 2) with direction (3, 0) ends at (4, 2).
    // The defining points are added as well, because curves_meet also compares end points as
    // objects, and their positions may lie off the stored segment.
    add_to(box, vec_add(line.point, line.direction));
    ObjectRef m1, m2;
    line_defining_members(r.object, &m1, &m2);
    add_point_object(box, m1);
    add_point_object(box, m2);
    return BoxAnswer::Boxed;
}

// The box of the arc's circle, its stored ends and its end points.
XYBox arc_reach(ObjectRef arc) {
    const ArcRecord a = stored_arc(arc);
    // The larger magnitude covers both radii whatever their sign. Centre (10, 0) with radius 5
    // gives a box from (5, -5) to (15, 5), the whole circle even for a short arc.
    const double r = std::max(std::fabs(a.radius1), std::fabs(a.radius2));
    XYBox box = kEmptyBox;
    add_to(&box, vec_add(a.centre, make_vec(-r, -r, 0)));
    add_to(&box, vec_add(a.centre, make_vec(r, r, 0)));
    add_to(&box, a.start);
    add_to(&box, a.end);
    ObjectRef start, end;
    arc_end_points(arc, &start, &end);
    add_point_object(&box, start);
    add_point_object(&box, end);
    return box;
}

}  // namespace

std::int32_t constrain_non_tangent(NonTangentWalk walk) {
    EntityBoxes boxes;
    // Built once for all cylinders. Records added to the table while relations are being made have
    // no box and are handled separately in collect_cutting_planes.
    if (walk == NonTangentWalk::ByPlace) boxes.build(cutting_box, cutting_margin());
    const EntityBoxes* index = walk == NonTangentWalk::ByPlace ? &boxes : nullptr;
    std::int32_t total = 0;
    std::int32_t cursor = 0;
    ObjectRef cylinder;
    // The gate stands before the search, so the call that finds no further cylinder is counted
    // too.
    while (check_loop_break(kCylinderGate) == 0 && next_object_of_type(ModelType::CYLINDER, &cursor, &cylinder) == 1) {
        // One list per cylinder, starting with the unused element 0. Planes found on any of its
        // arcs can pair with each other, and their symmetry is judged about the centre of the
        // first arc found.
        std::vector<ObjectRef> list(1);
        ObjectRef representative, arc;
        std::int32_t arcs = 0;
        while (check_loop_break(kArcGate) == 0 && next_dependent(cylinder, ModelType::ARC, &arc, &arcs) == 1) {
            if (!has(representative)) representative = arc;
            collect_cutting_planes(arc, &list, index);
        }
        const auto count = static_cast<std::int32_t>(list.size()) - 1;
        if (count > 1) total += pair_symmetric_planes(representative, count, list.data());
    }
    return total;
}

void collect_cutting_planes(ObjectRef arc, std::vector<ObjectRef>* list, const EntityBoxes* boxes) {
    // Callers may pass an empty list; without the placeholder the first plane would land in
    // element 0 and be overlooked.
    if (list->empty()) list->push_back(ObjectRef{});
    const auto visit = [arc, list](std::int32_t i) {
        const EntityRecord& r = *entity_record(i);
        if (is_linear_dimension(r)) {
            collect_dimension_side(arc, i, 1, list);
            collect_dimension_side(arc, i, 2, list);
        } else if (entity_kind(i) == EntityKind::LINE || entity_kind(i) == EntityKind::X_LINE ||
                   entity_kind(i) == EntityKind::RAY_LINE) {
            collect_line_planes(arc, r.object, list);
        }
    };
    if (boxes == nullptr) {
        for (std::int32_t i = 1; i <= entity_count(); ++i) {
            if (check_loop_break(kEntityGate) != 0) return;
            visit(i);
        }
        return;
    }
    // Only records whose box meets the arc's can add a plane; the others
    // still pass the gate, one call each.
    std::int32_t last = 0;
    for (const std::int32_t i : boxes->meeting(arc_reach(arc), boxes->built_count())) {
        // The skipped records are passed first, then the current one. With last 4 and i 9, four
        // calls stand for records 5 to 8 and one for 9, matching the count of the full walk. This
        // needs the positions in ascending order.
        if (pass_loop_gates(kEntityGate, i - last - 1) != 0 || check_loop_break(kEntityGate) != 0) return;
        visit(i);
        last = i;
    }
    // Accounts for the boxed records after the last one visited; when none met the box, last is 0
    // and this covers them all.
    if (pass_loop_gates(kEntityGate, boxes->built_count() - last) != 0) return;
    // Records appended since the boxes were built are visited whatever their place.
    for (std::int32_t i = boxes->built_count() + 1; i <= entity_count(); ++i) {
        if (check_loop_break(kEntityGate) != 0) return;
        visit(i);
    }
}

std::int32_t extension_plane_tangent_at_point(std::int32_t, ObjectRef arc, std::int32_t index, std::int32_t which) {
    if ((which != 1 && which != 2) || index < 1 || index > entity_count()) return 0;
    const EntityRecord& r = *entity_record(index);
    const ObjectRef surface = which == 1 ? r.surface_1 : r.surface_2;
    if (r.point_block == nullptr || object_type(surface) != ModelType::PLANE) return 0;
    const Vec3 p = r.point_block[which == 1 ? 3 : 4];
    const ArcRecord a = saved_arc(arc);
    const PlaneValue plane = saved_plane(surface);
    // Tangency needs both gaps to vanish. For centre (0, 0), radius 5 and point (5, 0), the plane
    // x = 5 gives gaps 0 and 0 and is tangent; the plane y = 0 gives a plane gap of 5 and is not.
    const double point_gap = std::fabs(point_distance(p, a.centre) - a.radius1);
    const double plane_gap =
        std::fabs(std::fabs(signed_plane_distance(a.centre, plane.point, plane.direction)) - a.radius1);
    return point_gap <= up_length() && plane_gap <= up_length() ? 1 : 0;
}

std::int32_t curves_meet(ObjectRef a, ObjectRef b) {
    // Curves whose extents keep apart are refused before the closer tests.
    if (plane_meets_extents(kExtentsOption, a, b) == 0) return 0;
    ObjectRef a1, a2, b1, b2;
    const bool a_ends = get_curve_end_points(a, &a1, &a2) == 1;
    const bool b_ends = get_curve_end_points(b, &b1, &b2) == 1;
    // A shared end object settles it without comparing positions.
    if (a_ends && b_ends) {
        for (const ObjectRef x : {a1, a2})
            for (const ObjectRef y : {b1, b2})
                if (same(x, y)) return 1;
    }
    // The tests look at ends only: a line running right across an arc, with no end of either on
    // the other, gives 0.
    if (a_ends && (point_on_curve(b, a1) == 1 || point_on_curve(b, a2) == 1)) return 1;
    if (b_ends && (point_on_curve(a, b1) == 1 || point_on_curve(a, b2) == 1)) return 1;
    return 0;
}

std::int32_t point_on_curve(ObjectRef curve, ObjectRef point) {
    if (object_type(point) != ModelType::POINT) return 0;
    const Vec3 p = stored_point(point);
    // A position that is not finite is refused before it reaches the geometric tests.
    if (!finite(p) || extents_contain_point(kExtentsOption, curve, p) == 0) return 0;
    switch (object_type(curve)) {
        case ModelType::LINE: {
            const LineValue line = stored_line(curve);
            return point_on_segment(p, line.point, line.direction);
        }
        case ModelType::ARC: return point_on_arc(p, stored_arc(curve));
        case ModelType::SPLINE: {
            CurveRecord copy{};
            if (get_spline(&curve, &copy) == 0) return 0;
            // The result is kept in a variable because the copied curve has to be freed before
            // returning.
            const std::int32_t on = point_on_polyline(p, copy);
            curve_free(&copy);
            return on;
        }
        default: return 0;
    }
}

std::int32_t planes_parallel_exact(ObjectRef a, ObjectRef b) {
    if (object_type(a) != ModelType::PLANE || object_type(b) != ModelType::PLANE) return 0;
    // No tolerance here, unlike roughly_parallel: normals differing by a rounding error do not
    // pair.
    return vectors_parallel_exact(stored_plane(a).direction, stored_plane(b).direction) == 1 ? 1 : 0;
}

std::int32_t find_parallel_partner(std::int32_t count, std::int32_t i, const ObjectRef* list, ObjectRef* p1,
                                   ObjectRef* p2) {
    *p1 = list[i];
    *p2 = ObjectRef{};
    // Looks forward only, since earlier entries have had their own turn. Entries nulled by an
    // earlier pair fail the PLANE test and are passed over.
    for (std::int32_t j = i + 1; j <= count; ++j) {
        if (check_loop_break(kPartnerGate) != 0) return 0;
        if (planes_parallel_exact(list[i], list[j]) == 1) {
            *p2 = list[j];
            return j;
        }
    }
    return 0;
}

std::int32_t planes_symmetric_about_arc(ObjectRef arc, ObjectRef p1, ObjectRef p2) {
    if (object_type(p1) != ModelType::PLANE || object_type(p2) != ModelType::PLANE || same(p1, p2)) return 0;
    const Vec3 c = centre_of(arc);
    // With equal normals and the centre at x = 0, planes at x = 5 and x = -5 give distances of
    // opposite sign that sum to 0, whichever way the normals point.
    const double sum = signed_distance(p1, c) + signed_distance(p2, c);
    return std::fabs(sum) <= up_length() ? 1 : 0;
}

std::int32_t pair_symmetric_planes(ObjectRef arc, std::int32_t count, ObjectRef* list) {
    std::int32_t pairs = 0;
    for (std::int32_t i = 1; i <= count; ++i) {
        if (check_loop_break(kPairGate) != 0) break;
        ObjectRef p1, p2;
        // One partner is tried per entry, the first exactly parallel one after it.
        const std::int32_t j = find_parallel_partner(count, i, list, &p1, &p2);
        if (j == 0 || planes_symmetric_about_arc(arc, p1, p2) != 1) continue;
        if (constrain_symmetric_planes(arc, p1, p2) != 1) continue;
        ++pairs;
        // Both entries are cleared so that neither plane can join a second pair. A pair that was
        // refused above keeps its entries.
        list[i] = ObjectRef{};
        list[j] = ObjectRef{};
    }
    return pairs;
}

std::int32_t constrain_symmetric_planes(ObjectRef arc, ObjectRef p1, ObjectRef p2) {
    const ObjectRef centre = arc_centre_point(arc);
    // The relation needs a centre point object to build on, so centre_of's fallback to the arc's
    // value is not enough here.
    if (object_type(centre) != ModelType::POINT || !finite(stored_point(centre)) || !roughly_parallel(p1, p2)) return 0;
    const ObjectRef radius = cylinder_radius_value(arc_cylinder(arc));
    const ObjectRef middle = plane_through_point_parallel(5, 1, p1, centre);
    // If the middle plane is one of the two, there is nothing to be symmetric about.
    if (same(middle, p1) || same(middle, p2)) return 0;
    const CentreFacts f = collect_centre_facts(p1, p2, middle);
    if (centre_relation_eligible(f, false) == 0) {
        // The answer is still 1, so the pair is used up, but no values are made or tagged and the
        // constraint count stays as it is.
        tie_radius_to_standing_width(f, radius);
        return 1;
    }
    const CentrePlan plan = choose_centre_row(f, CentreVariant::SYMMETRIC);
    if (plan.row == 0) return 0;
    const bool inside = center_plane_step_active() == 1;
    // Within the centre plane step, a pair made entirely of existing values with the pair tag is
    // left as it stands; going on would give them the step's tag instead.
    if (inside && plan.leading.make == CentreMake::EXISTING && plan.following.make == CentreMake::EXISTING &&
        tagged_as_pair(plan.leading.item) && tagged_as_pair(plan.following.item) && tagged_as_pair(radius)) {
        return 1;
    }
    ObjectRef leading, following;
    if (plan.kind == 1) {
        // An offset that already joins the two planes is reused. In that case following stays null
        // and is passed on as null below.
        leading = direct_offset(plan.leading.moved, plan.leading.base);
        if (!has(leading)) {
            const bool origin =
                is_origin_plane(middle) == 1 || is_origin_plane(follow_plane_chain(CHAIN_PARENT, middle)) == 1;
            // Done before the leading value is made. It is skipped when the middle plane or its
            // chain parent is an origin plane, or when the following offset is not allowed.
            if (plan.row == 14 && !origin && centre_offset_allowed(plan.following) == 1)
                make_centre_value_driven(middle);
            leading = make_centre_value(plan.leading);
            if (is_object_defined(radius) == 0) link(radius, leading, kRadiusFollowsMeasureSite);
            following = make_centre_value(plan.following);
        }
    } else {
        leading = make_centre_value(plan.leading);
        following = make_centre_value(plan.following);
    }
    // When p1 touches the arc, its distance from the centre equals the radius, so one value can
    // carry both. The radius follows if just the leading value has an entity; otherwise the
    // leading value follows the radius, and the reverse is tried if that link is refused.
    if (plane_touches_arc(3, arc, p1) == 1) {
        if (object_entity_index(leading) != 0 && object_entity_index(radius) == 0) {
            link(radius, leading, kRadiusFollowsLeadSite);
        } else if (link(leading, radius, kLeadFollowsRadiusSite) == 0) {
            link(radius, leading, kRadiusFollowsLeadAgainSite);
        }
    }
    link(following, leading, kPairLinkSite);
    const std::int32_t tag = inside ? kCentreStepTag : kPairTag;
    tag_centre_value(leading, tag, 1);
    tag_centre_value(radius, tag, 0);
    tag_centre_value(following, tag, 0);
    // Reached only when the relation was worked through; the earlier returns of 1 leave this count
    // alone.
    ++dimension_constraint_count();
    attach_centre_to_radial_planes(arc, p1);
    return 1;
}

void attach_centre_to_radial_planes(ObjectRef arc, ObjectRef p1) {
    const ObjectRef centre = arc_centre_point(arc);
    if (object_type(centre) != ModelType::POINT) return;
    ObjectRef start, end;
    // For an arc with ends, the PLANE members of its start point are used; the end point's members
    // are not looked at. The return after the loop keeps such arcs from the square plane below.
    if (arc_end_points(arc, &start, &end) == 1) {
        for (std::int32_t i = 1; i <= member_count(start); ++i) {
            if (check_loop_break(kRadialPlaneGate) != 0) return;
            const ObjectRef member = get_member(i, start);
            if (object_type(member) == ModelType::PLANE) attach_point_to_surface(kRadialAttachSite, 1, centre, member);
        }
        return;
    }
    const ObjectRef xy = drawing_services().ucs_xy_plane();
    if (object_type(xy) != ModelType::PLANE || object_type(p1) != ModelType::PLANE) return;
    // The cross product is square to both normals. With the drawing's normal (0, 0, 1) and p1's
    // (1, 0, 0) it is (0, 1, 0), so for p1 at x = 5 the plane sought is the one at the centre's y.
    const Vec3 normal = vec_cross(stored_plane(xy).direction, stored_plane(p1).direction);
    const double length = vec_length(normal);
    // A plane lying in the drawing has no square through the centre.
    if (!std::isfinite(length) || length < geometry_tolerances().angle_sine) return;
    const ObjectRef square = find_plane_through_line_marking(make_axis(stored_point(centre), vec_normalize(normal)));
    // A centre that already depends on the square plane is not attached to it again.
    if (object_type(square) == ModelType::PLANE && depends_on(centre, square) == 0)
        attach_point_to_surface(kSquareAttachSite, 1, centre, square);
}

}  // namespace kv
