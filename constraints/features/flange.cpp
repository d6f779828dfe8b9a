#include "constraints/features/flange.h"

#include <cmath>

#include "constraints/attach/point_attachment.h"
#include "constraints/features/feature_planes.h"
#include "constraints/relations/centre_plane.h"
#include "constraints/tangency/plane_tangent.h"
#include "dimensions/records/equal_links.h"
#include "drawing/complete/geometry_completion.h"
#include "drawing/ends/curve_end_points.h"
#include "foundation/geometry/axes.h"
#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/line_plane_helpers.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "foundation/runtime/break_gates.h"
#include "model/entity_table.h"
#include "model/members.h"
#include "model/object_types.h"
#include "model/objects/arc_objects.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/plane_chains.h"
#include "model/value_tables.h"

namespace kv {

namespace {

constexpr SiteId kGatherGate = 3636;
constexpr SiteId kTripleOuterGate = 3671;
constexpr SiteId kTripleMiddleGate = 3672;
constexpr SiteId kTripleInnerGate = 3673;
constexpr SiteId kTangentPlaneGate = 3634;
constexpr std::int32_t kFlangeMark = 1;

bool is_arc(EntityKind k) { return k == EntityKind::ARC || k == EntityKind::CIRCLE; }
bool is_line(EntityKind k) { return k == EntityKind::LINE || k == EntityKind::X_LINE || k == EntityKind::RAY_LINE; }

double lo_length() { return geometry_tolerances().lo_length; }
double up_length() { return geometry_tolerances().up_length; }

bool is_cylinder(ObjectRef ref) { return ref.serial != 0 && object_type(ref) == ModelType::CYLINDER; }

// Which of three cylinders on one line is the hub: 1 when i and j are the
// lugs, 2 when i and k are, 3 when j and k are; 0 for none. The first case
// whose radii fit decides, its midpoint test included.
int flange_case(const CylinderRecord& ci, const CylinderRecord& cj, const CylinderRecord& ck) {
    const double tol = lo_length();
    const Vec3 pi = ci.axis.point, pj = cj.axis.point, pk = ck.axis.point;
    const double ri = ci.radius1, rj = cj.radius1, rk = ck.radius1;
    if (std::fabs(ri - rj) <= tol && rk > ri) return points_equal_tol(midpoint(pi, pj), pk, tol) == 1 ? 1 : 0;
    if (std::fabs(ri - rk) <= tol && ri < rj) return points_equal_tol(midpoint(pi, pk), pj, tol) == 1 ? 2 : 0;
    if (std::fabs(rj - rk) <= tol && ri > rj) return points_equal_tol(midpoint(pj, pk), pi, tol) == 1 ? 3 : 0;
    return 0;
}

bool on_one_line(Vec3 pi, Vec3 pj, Vec3 pk) {
    const double tol = lo_length();
    if (points_equal_tol(pi, pj, tol) == 1 || points_equal_tol(pi, pk, tol) == 1 || points_equal_tol(pj, pk, tol) == 1)
        return false;
    const PlaneValue line = plane_from_two_points(pj, pi);
    return point_line_distance(pk, line.point, line.direction) <= tol;
}

// The entries i, j and k as a flange: the positions of lug A, lug B and the
// hub when all three are cylinders that form one.
bool flange_triple(const ObjectRef* list, std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t* lug_a,
                   std::int32_t* lug_b, std::int32_t* hub) {
    if (!is_cylinder(list[i]) || !is_cylinder(list[j]) || !is_cylinder(list[k])) return false;
    const CylinderRecord ci = stored_cylinder(list[i]);
    const CylinderRecord cj = stored_cylinder(list[j]);
    const CylinderRecord ck = stored_cylinder(list[k]);
    if (!on_one_line(ci.axis.point, cj.axis.point, ck.axis.point)) return false;
    const int found = flange_case(ci, cj, ck);
    if (found == 0) return false;
    const std::int32_t roles[4][3] = {{0, 0, 0}, {i, j, k}, {i, k, j}, {j, k, i}};
    *lug_a = roles[found][0];
    *lug_b = roles[found][1];
    *hub = roles[found][2];
    return true;
}

// The end point goes onto the plane and the circle it lies on, the lug
// before the hub.
void attach_end(ObjectRef end, ObjectRef plane, ObjectRef lug, const CylinderRecord& e, ObjectRef hub,
                const CylinderRecord& h) {
    const Vec3 p = stored_point(end);
    ObjectRef circle;
    if (std::fabs(e.radius1 - point_distance(p, e.axis.point)) <= up_length()) {
        circle = lug;
    } else if (std::fabs(h.radius1 - point_distance(p, h.axis.point)) <= up_length()) {
        circle = hub;
    } else {
        return;
    }
    detach_object(end);
    attach_point_to_surface(111, 0, end, plane);
    attach_point_to_surface(111, 0, end, circle);
}

// Ties one found flange together; the lists keep its entries.
void build_flange(ObjectRef a, ObjectRef b, ObjectRef c, const ObjectRef (&tangents)[4], CountedRefs& lines) {
    const CylinderRecord ra = stored_cylinder(a);
    const CylinderRecord rb = stored_cylinder(b);
    const CylinderRecord rc = stored_cylinder(c);
    const Vec3 d = snapped(vec_normalize(vec_from_to(rc.axis.point, ra.axis.point)));
    const Vec3 e = snapped(vec_normalize(vec_cross(rc.axis.direction, d)));
    const ObjectRef pa = plane_through(ra.axis.point, d);
    const ObjectRef pb = plane_through(rb.axis.point, d);
    const ObjectRef pc = plane_through(rc.axis.point, d);
    const ObjectRef pm = plane_through(rc.axis.point, e);
    constrain_center_plane(pa, pb, pc);

    const ObjectRef centre_a = cylinder_centre_point(a);
    detach_object(centre_a);
    attach_point_to_surface(111, 0, centre_a, pa);
    attach_point_to_surface(111, 0, centre_a, pm);
    const ObjectRef centre_b = cylinder_centre_point(b);
    detach_object(centre_b);
    attach_point_to_surface(112, 0, centre_b, pb);
    attach_point_to_surface(112, 0, centre_b, pm);

    const auto [t1, t2, t3, t4] = tangents;
    if (t1.serial > 0 && t2.serial > 0) {
        constrain_plane_tangent(1, t1, c);
        constrain_plane_tangent(2, t1, a);
        constrain_plane_tangent(3, t2, c);
        constrain_plane_tangent(4, t2, a);
    }
    if (t3.serial > 0 && t4.serial > 0) {
        constrain_plane_tangent(5, t3, c);
        constrain_plane_tangent(6, t3, b);
        constrain_plane_tangent(7, t4, c);
        constrain_plane_tangent(8, t4, b);
    }
    attach_tangent_line_ends(lines.count(), lines.data(), t1, a, c);
    attach_tangent_line_ends(lines.count(), lines.data(), t2, a, c);
    attach_tangent_line_ends(lines.count(), lines.data(), t3, b, c);
    attach_tangent_line_ends(lines.count(), lines.data(), t4, b, c);

    // The radius item made later follows the other.
    const ObjectRef radius_a = cylinder_radius_value(a);
    const ObjectRef radius_b = cylinder_radius_value(b);
    if (radius_a.serial >= radius_b.serial) {
        link_equal_dimensions(radius_a, radius_b, 202);
    } else {
        link_equal_dimensions(radius_b, radius_a, 201);
    }
}

}  // namespace

void gather_feature_candidates(bool unmarked_only, CountedRefs& cylinders, CountedRefs& planes, CountedRefs* lines) {
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord& r = *entity_record(i);
        ObjectRef s1, s2;
        if (is_arc(r.kind) && get_defining_surfaces(r.object, &s1, &s2) == 1) {
            const ObjectRef cylinder = arc_cylinder(r.object);
            std::int32_t mark = 0;
            if (cylinder.serial >= 1 && !(unmarked_only && get_feature_mark(cylinder, &mark) != 0))
                cylinders.append_unique(cylinder);
        } else if (is_line(r.kind) && get_end_members(r.object, &s1, &s2) != 0 && entity_linetype_class(i) == 1) {
            append_plane_unless_ucs(s1, planes.refs(), planes.counter());
            append_plane_unless_ucs(s2, planes.refs(), planes.counter());
            if (lines != nullptr) lines->append_unique(r.object);
        }
        if (check_loop_break(kGatherGate) != 0) return;
    }
}

std::int32_t find_flange_cylinders(std::int32_t start, std::int32_t n, const ObjectRef* list, std::int32_t* lug_a,
                                   std::int32_t* lug_b, std::int32_t* hub) {
    for (std::int32_t i = start; i <= n - 2; ++i) {
        for (std::int32_t j = i + 1; j <= n - 1; ++j) {
            for (std::int32_t k = j + 1; k <= n; ++k) {
                if (flange_triple(list, i, j, k, lug_a, lug_b, hub)) return 1;
                if (check_loop_break(kTripleInnerGate) != 0) return 0;
            }
            if (check_loop_break(kTripleMiddleGate) != 0) return 0;
        }
        if (check_loop_break(kTripleOuterGate) != 0) return 0;
    }
    return 0;
}

std::int32_t find_flange_tangent_planes(std::int32_t n, const ObjectRef* planes, ObjectRef lug_a, ObjectRef lug_b,
                                        ObjectRef hub, std::int32_t* first_a, std::int32_t* first_b,
                                        std::int32_t* second_a, std::int32_t* second_b) {
    std::int32_t found[4] = {0, 0, 0, 0};  // first A, second A, first B, second B
    const auto take = [&found](std::int32_t first, std::int32_t position) {
        found[found[first] == 0 ? first : first + 1] = position;
    };
    for (std::int32_t i = 1; i <= n; ++i) {
        const ObjectRef entry = planes[i];
        if (entry.serial != 0) {
            if (found[1] == 0 && plane_tangent_to_cylinder(1, lug_a, entry) == 1 &&
                plane_tangent_to_cylinder(2, hub, entry) == 1) {
                if (cylinders_on_opposite_sides(21, entry, lug_a, hub) == 0) take(0, i);
            } else if (found[3] == 0 && plane_tangent_to_cylinder(3, lug_b, entry) == 1 &&
                       plane_tangent_to_cylinder(4, hub, entry) == 1 &&
                       cylinders_on_opposite_sides(22, entry, lug_b, hub) == 0) {
                take(2, i);
            }
        }
        if (found[1] != 0 && found[3] != 0) break;
        if (check_loop_break(kTangentPlaneGate) != 0) break;
    }
    const bool all = found[0] != 0 && found[1] != 0 && found[2] != 0 && found[3] != 0;
    *first_a = all ? found[0] : 0;
    *second_a = all ? found[1] : 0;
    *first_b = all ? found[2] : 0;
    *second_b = all ? found[3] : 0;
    return all ? 1 : 0;
}

void attach_tangent_line_ends(std::int32_t n, const ObjectRef* lines, ObjectRef plane, ObjectRef lug, ObjectRef hub) {
    const CylinderRecord e = stored_cylinder(lug);
    const CylinderRecord h = stored_cylinder(hub);
    for (std::int32_t i = 1; i <= n; ++i) {
        if (check_loop_break(kGatherGate) != 0) return;
        const ObjectRef line = lines[i];
        ObjectRef start, end;
        if (find_member(line, plane) <= 0 || get_curve_end_points(line, &start, &end) != 1) continue;
        attach_end(start, plane, lug, e, hub, h);
        attach_end(end, plane, lug, e, hub, h);
    }
}

std::int32_t cylinders_on_opposite_sides(std::int32_t, ObjectRef plane, ObjectRef a, ObjectRef b) {
    const PlaneValue p = stored_plane(plane);
    const double d1 = signed_plane_distance(stored_cylinder(a).axis.point, p.point, p.direction);
    const double d2 = signed_plane_distance(stored_cylinder(b).axis.point, p.point, p.direction);
    return d1 * d2 < 0.0 ? 1 : 0;
}

std::int32_t recognize_flange() {
    CountedRefs cylinders, planes, lines;
    gather_feature_candidates(false, cylinders, planes, &lines);
    std::int32_t flanges = 0;
    for (std::int32_t i = 1; i <= cylinders.count(); ++i) {
        std::int32_t la = 0, lb = 0, hc = 0;
        if (find_flange_cylinders(i, cylinders.count(), cylinders.data(), &la, &lb, &hc) == 0) break;
        const ObjectRef a = cylinders[la], b = cylinders[lb], c = cylinders[hc];
        std::int32_t fa = 0, fb = 0, sa = 0, sb = 0;
        if (find_flange_tangent_planes(planes.count(), planes.data(), a, b, c, &fa, &fb, &sa, &sb) == 1) {
            const ObjectRef tangents[4] = {planes[fa], planes[sa], planes[fb], planes[sb]};
            build_flange(a, b, c, tangents, lines);
            for (const std::int32_t position : {la, lb, hc}) cylinders[position] = ObjectRef{};
            for (const std::int32_t position : {fa, sa, fb, sb}) planes[position] = ObjectRef{};
            for (const ObjectRef cylinder : {a, b, c}) set_feature_mark(cylinder, 1, kFlangeMark);
            ++flanges;
        }
        if (check_loop_break(kGatherGate) != 0) break;
    }
    return flanges;
}

}  // namespace kv
