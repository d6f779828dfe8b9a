#include "constraints/features/pulley.h"

#include <cmath>
#include <utility>
#include <vector>

#include "constraints/features/feature_planes.h"
#include "constraints/features/flange.h"
#include "constraints/features/pulley_pairs.h"
#include "constraints/relations/gated_positions.h"
#include "constraints/tangency/plane_tangent.h"
#include "drawing/attach/point_attachment.h"
#include "foundation/geometry/axes.h"
#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/settings/settings.h"
#include "model/load_services.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/equal_value_links.h"
#include "model/objects/plane_chains.h"
#include "model/objects/plane_objects.h"
#include "model/objects/value_items.h"
#include "model/value_records.h"
#include "model/value_tables.h"

namespace kv {

namespace {

constexpr SiteId kPairGate = 3636;
constexpr SiteId kBeltPlaneGate = 3634;
constexpr SiteId kTangentPointGate = -3636;
constexpr std::int32_t kPulleyMark = 2;
constexpr double kCosineTolerance = 1e-5;

constexpr std::int32_t kCentreDistanceTag = 11;
constexpr std::int32_t kSmallRadiusTag = 12;
constexpr std::int32_t kLargeRadiusTag = 13;
constexpr std::int32_t kBeltAngleTag = 14;

double up_length() { return geometry_tolerances().up_length; }
double lo_length() { return geometry_tolerances().lo_length; }

ObjectRef existing_plane_through(Vec3 point, Vec3 normal) {
    return find_plane_through_line_marking(make_axis(point, normal));
}

bool is_plane(ObjectRef ref) { return ref.serial != 0 && object_type(ref) == ModelType::PLANE; }

// A belt line turned by an angle item is set free: its item is measured
// from the plane it was turned from.
void free_turned_belt(ObjectRef belt) {
    if (object_construction(belt) != PLANE_TURNED) return;
    const ObjectRef item = plane_dimension_value(belt);
    const ObjectRef base = follow_plane_chain(CHAIN_PARENT, belt);
    define_measured_value(item, belt, base);
    detach_object(belt);
}

// The tag goes into the saved record as well: an item's evaluation starts
// from its saved record, and the link of the belt angles reads the tag.
void tag(ObjectRef item, std::int32_t value) {
    if (item.serial == 0) return;
    set_dimension_value_tag(item, value);
    ValueRecord saved;
    if (get_saved_dimension_value(&item, &saved) != 1) return;
    saved.tag = value;
    set_saved_dimension_value(&item, &saved);
}

// The point at the pulley on the belt plane it lies in moves onto both; 1
// when it lay on one of them.
int attach_to_belt(ObjectRef point, Vec3 p, ObjectRef pulley, ObjectRef belt1, ObjectRef belt2) {
    ObjectRef belt;
    if (point_on_plane(p, stored_plane(belt1)) == 1) {
        belt = belt1;
    } else if (point_on_plane(p, stored_plane(belt2)) == 1) {
        belt = belt2;
    } else {
        return 0;
    }
    detach_object(point);
    attach_point_to_surface(513, 0, point, belt);
    attach_point_to_surface(513, 0, point, pulley);
    return 1;
}

// The angle brought into the quadrant of the stored one, both as magnitudes.
double in_quadrant_of(double stored, double v) {
    if (stored > 270.0) return 360.0 - v;
    if (stored > 180.0) return v + 180.0;
    if (stored > 90.0) return 180.0 - v;
    return v;
}

// Which belt angle is measured between the pulleys and which follows it.
// The two angles are equal or supplementary (the belts lie either side of
// the line of centres, their normals as the lines were drawn); a belt angle
// that follows another takes its supplement only when it is the larger of
// the two, so the larger one follows.
std::pair<ObjectRef, ObjectRef> belt_angle_roles(ObjectRef angle1, ObjectRef angle2) {
    if (angle1.serial == 0 || angle2.serial == 0) return {angle1, angle2};
    const double tol = settings_state().active.angle_tol;
    if (stored_value_record(angle2).value < stored_value_record(angle1).value - tol) return {angle2, angle1};
    return {angle1, angle2};
}

}  // namespace

std::int32_t is_pulley_pair(ObjectRef a, ObjectRef b) {
    if (object_type(a) != ModelType::CYLINDER || object_type(b) != ModelType::CYLINDER) return 0;
    const CylinderRecord ca = stored_cylinder(a);
    const CylinderRecord cb = stored_cylinder(b);
    if (std::fabs(ca.radius1 - cb.radius1) <= up_length()) return 0;
    if (points_equal_tol(ca.axis.point, cb.axis.point, up_length()) == 1) return 0;
    return directions_parallel(ca.axis.direction, cb.axis.direction, geometry_tolerances().angle_sine) == 1 ? 1 : 0;
}

namespace {

// The walk of find_pulley_tangent_planes over the given positions of the
// plane list, the others passing their gates only.
std::int32_t tangent_planes_at(const std::vector<std::int32_t>& positions, std::int32_t n, const ObjectRef* planes,
                               ObjectRef a, ObjectRef b, std::int32_t* first, std::int32_t* second) {
    *first = 0;
    *second = 0;
    walk_gated_positions(kBeltPlaneGate, n, positions, [&](std::int32_t i) {
        const ObjectRef entry = planes[i];
        if (is_plane(entry) && plane_tangent_to_cylinder(111, a, entry) > 0 &&
            plane_tangent_to_cylinder(112, b, entry) == 1) {
            if (*first == 0 && cylinders_on_opposite_sides(11, entry, a, b) == 0) {
                *first = i;
            } else if (*second == 0 && cylinders_on_opposite_sides(12, entry, a, b) == 0) {
                *second = i;
            }
        }
        return *first != 0 && *second != 0 ? WalkStep::EndAfterGate : WalkStep::Next;
    });
    return *first != 0 && *second != 0 ? 1 : 0;
}

std::vector<std::int32_t> every_position(std::int32_t n) {
    std::vector<std::int32_t> out;
    for (std::int32_t i = 1; i <= n; ++i) out.push_back(i);
    return out;
}

}  // namespace

std::int32_t find_pulley_tangent_planes(std::int32_t n, const ObjectRef* planes, ObjectRef a, ObjectRef b,
                                        std::int32_t* first, std::int32_t* second) {
    return tangent_planes_at(every_position(n), n, planes, a, b, first, second);
}

ObjectRef define_belt_angle_planes(ObjectRef centre_line, ObjectRef parallel, ObjectRef radial, ObjectRef axis_plane,
                                   ObjectRef centre) {
    if (!is_plane(centre_line) || !is_plane(parallel) || !is_plane(radial) || !is_plane(axis_plane) ||
        object_type(centre) != ModelType::POINT)
        return ObjectRef{};
    const Vec3 reference = stored_plane(axis_plane).direction;
    const double a =
        -signed_vector_angle(stored_plane(parallel).direction, stored_plane(centre_line).direction, reference);
    const double tol = settings_state().active.angle_tol;
    if (a >= 90.0 - tol && a <= 90.0 + tol) return ObjectRef{};
    const ObjectRef angle = create_value_item(current_model(), make_value_record(a, ValueKind::ANGULAR));
    define_angle_plane(parallel, centre_line, angle, centre, axis_plane);
    const double a2 = -signed_vector_angle(stored_plane(radial).direction, stored_plane(parallel).direction, reference);
    const ObjectRef square = create_value_item(current_model(), make_value_record(a2, ValueKind::ANGULAR));
    define_angle_plane(radial, parallel, square, centre, axis_plane);
    remove_member_ref(101, centre, parallel);
    return angle;
}

std::int32_t attach_pulley_tangent_points(ObjectRef a, ObjectRef b, ObjectRef belt1, ObjectRef belt2) {
    const CylinderRecord ca = stored_cylinder(a);
    const CylinderRecord cb = stored_cylinder(b);
    std::int32_t attached = 0;
    std::int32_t cursor = 0;
    ObjectRef point;
    while (next_object_of_type(ModelType::POINT, &cursor, &point) == 1) {
        const Vec3 p = stored_point(point);
        if (point_on_cylinder(p, ca) == 1) {
            attached += attach_to_belt(point, p, a, belt1, belt2);
        } else if (point_on_cylinder(p, cb) == 1) {
            attached += attach_to_belt(point, p, b, belt1, belt2);
        }
        if (check_loop_break(kTangentPointGate) != 0) break;
    }
    return attached;
}

std::int32_t build_pulley(ObjectRef a, ObjectRef b, ObjectRef belt1, ObjectRef belt2) {
    // X the small pulley, Y the large one.
    ObjectRef x = a, y = b;
    if (stored_cylinder(x).radius1 > stored_cylinder(y).radius1) std::swap(x, y);
    const CylinderRecord cx = stored_cylinder(x);
    const CylinderRecord cy = stored_cylinder(y);
    const double rx = cx.radius1, ry = cy.radius1;
    // The belt angle asin(h / c) needs the small circle to reach out of the
    // large one; circles nearly inside one another carry no belt.
    const double h = std::fabs(ry - rx);
    const double c = point_distance(cx.axis.point, cy.axis.point);
    if (!(c > h + up_length())) return 0;

    const PlaneValue t1 = stored_plane(belt1);
    const PlaneValue t2 = stored_plane(belt2);
    const ObjectRef centre_x = cylinder_centre_point(x);
    const ObjectRef centre_y = cylinder_centre_point(y);
    const Vec3 px = stored_point(centre_x);
    const Vec3 py = stored_point(centre_y);
    const ObjectRef radius_x = cylinder_radius_value(x);
    const ObjectRef radius_y = cylinder_radius_value(y);
    const ObjectRef axis_plane = get_member(3, x);
    const Vec3 m = stored_plane(axis_plane).direction;

    // The radial planes through both centres at right angles to each belt.
    const Vec3 q1 = snapped(vec_normalize(vec_cross(m, t1.direction)));
    const Vec3 q2 = snapped(vec_normalize(vec_cross(m, t2.direction)));
    const ObjectRef p1 = existing_plane_through(px, q1);
    const ObjectRef p2 = existing_plane_through(px, q2);
    const ObjectRef p3 = existing_plane_through(py, q1);
    const ObjectRef p4 = existing_plane_through(py, q2);
    if (!is_plane(p1) || !is_plane(p2) || !is_plane(p3) || !is_plane(p4)) return 0;

    free_turned_belt(belt1);
    free_turned_belt(belt2);

    // The planes through the centres across the line of centres, and the
    // line of centres itself.
    const Vec3 d = snapped(vec_normalize(vec_from_to(cy.axis.point, cx.axis.point)));
    const ObjectRef pa = plane_through(cx.axis.point, d);
    const ObjectRef pb = plane_through(cy.axis.point, d);
    const Vec3 e = snapped(vec_normalize(vec_cross(cy.axis.direction, d)));
    const ObjectRef pc = plane_through(cy.axis.point, e);

    // The far ends of the two circles hold the planes across the centres at
    // the radii.
    const Vec3 u = vec_normalize(vec_from_to(cx.axis.point, cy.axis.point));
    const ObjectRef f1 = existing_plane_through(offset_point(cx.axis.point, u, -rx), u);
    const ObjectRef f2 = existing_plane_through(offset_point(cy.axis.point, u, ry), u);
    if (is_plane(f1) && object_construction(pa) == CONSTRUCTION_UNDEFINED) {
        const ObjectRef v1 = dimension_plane_from_plane(pa, f1);
        link_equal_value(1111, v1, v1, radius_x);
    }
    if (is_plane(f2) && object_construction(pb) == CONSTRUCTION_UNDEFINED) {
        const ObjectRef v2 = dimension_plane_from_plane(pb, f2);
        link_equal_value(1112, v2, v2, radius_y);
    }
    ObjectRef distance;
    if (object_construction(pb) == CONSTRUCTION_UNDEFINED) {
        distance = dimension_plane_from_plane(pb, pa);
    } else if (object_construction(pa) == CONSTRUCTION_UNDEFINED) {
        distance = dimension_plane_from_plane(pa, pb);
    }
    tag(distance, kCentreDistanceTag);

    detach_object(centre_x);
    attach_point_to_surface(511, 0, centre_x, pa);
    attach_point_to_surface(511, 0, centre_x, pc);
    detach_object(centre_y);
    attach_point_to_surface(512, 0, centre_y, pb);
    attach_point_to_surface(512, 0, centre_y, pc);

    // The belt angles turn the parallels of the belts through the small
    // centre from the line of centres; one is measured between the pulleys
    // and the other follows it.
    const ObjectRef parallel1 = plane_through(px, t1.direction);
    const ObjectRef parallel2 = plane_through(px, t2.direction);
    const ObjectRef angle1 = define_belt_angle_planes(pc, parallel1, p1, axis_plane, centre_x);
    const ObjectRef angle2 = define_belt_angle_planes(pc, parallel2, p2, axis_plane, centre_x);
    const auto [measured, follower] = belt_angle_roles(angle1, angle2);
    if (measured.serial != 0 && follower.serial != 0) link_equal_value(1111, follower, follower, measured);
    if (measured.serial != 0) define_measured_value(measured, x, y);

    // Each belt at the small radius from its parallel.
    const ObjectRef offset1 = dimension_plane_from_plane(belt1, parallel1);
    const ObjectRef offset2 = dimension_plane_from_plane(belt2, parallel2);
    link_equal_value(1112, offset1, offset1, radius_x);
    link_equal_value(1112, offset2, offset2, radius_x);

    attach_pulley_tangent_points(x, y, belt1, belt2);

    const double alpha = std::fabs(std::atan2(h, std::sqrt(c * c - h * h))) * kDegreesPerRadian;
    const std::int32_t wrote_a1 = apply_computed_value(angle1, alpha);
    const std::int32_t wrote_a2 = apply_computed_value(angle2, alpha);
    const std::int32_t wrote_d1 = apply_computed_value(offset1, rx);
    const std::int32_t wrote_d2 = apply_computed_value(offset2, rx);
    if (wrote_a1 != 0 || wrote_d1 != 0) mark_object_changed(99, belt1);
    if (wrote_a2 != 0 || wrote_d2 != 0) mark_object_changed(99, belt2);

    tag(radius_x, kSmallRadiusTag);
    tag(radius_y, kLargeRadiusTag);
    tag(angle1, kBeltAngleTag);
    tag(angle2, kBeltAngleTag);
    return 1;
}

std::int32_t apply_computed_value(ObjectRef item, double v) {
    if (item.serial == 0) return 0;
    ValueRecord r;
    if (get_dimension_value(&item, &r) != 1) return 0;
    const ValueRecord before = r;
    switch (r.dimension_kind) {
        case ValueKind::LINEAR:
        case ValueKind::RADIAL:
            if (std::fabs(r.value - v) <= lo_length()) return 0;
            r.value = v;
            r.secondary_value = v;
            break;
        case ValueKind::DIAMETRAL:
            // v is a radius; the record keeps the diameter, the radius as its
            // secondary value.
            if (std::fabs(0.5 * r.value - v) <= lo_length()) return 0;
            r.value = 2.0 * v;
            r.secondary_value = v;
            break;
        case ValueKind::ANGULAR: {
            constexpr double kRadiansPerDegree = 1.0 / kDegreesPerRadian;
            const double was = std::fabs(std::cos(r.value * kRadiansPerDegree));
            const double now = std::fabs(std::cos(v * kRadiansPerDegree));
            if (std::fabs(was - now) <= kCosineTolerance) return 0;
            r.value = in_quadrant_of(r.value, v);
            fold_angle_near_straight(before, &r);
            break;
        }
        default: return 0;
    }
    set_dimension_value(&item, &r);
    set_saved_dimension_value(&item, &r);
    return 1;
}

namespace {

// The pair's belt planes found and the pulleys built; the pair and its
// planes leave the lists.
bool try_pulley(CountedRefs& cylinders, CountedRefs& planes, std::int32_t i, std::int32_t j,
                const std::vector<std::int32_t>& plane_positions) {
    const ObjectRef x = cylinders[i], y = cylinders[j];
    std::int32_t p = 0, q = 0;
    if (is_pulley_pair(x, y) != 1 ||
        tangent_planes_at(plane_positions, planes.count(), planes.data(), x, y, &p, &q) != 1 ||
        build_pulley(x, y, planes[p], planes[q]) != 1)
        return false;
    cylinders[i] = ObjectRef{};
    cylinders[j] = ObjectRef{};
    planes[p] = ObjectRef{};
    planes[q] = ObjectRef{};
    set_feature_mark(x, 1, kPulleyMark);
    set_feature_mark(y, 1, kPulleyMark);
    return true;
}

std::int32_t every_pair(CountedRefs& cylinders, CountedRefs& planes) {
    std::int32_t pulleys = 0;
    const std::vector<std::int32_t> all_planes = every_position(planes.count());
    for (std::int32_t i = 1; i <= cylinders.count() - 1; ++i) {
        for (std::int32_t j = i + 1; j <= cylinders.count(); ++j) {
            if (try_pulley(cylinders, planes, i, j, all_planes)) {
                ++pulleys;
                break;
            }
            if (check_loop_break(kPairGate) != 0) return pulleys;
        }
        if (check_loop_break(kPairGate) != 0) return pulleys;
    }
    return pulleys;
}

// The walk over the candidate pairs alone. Between two candidates of a row
// the pairs pass their pair gates, and those that pass is_pulley_pair a
// gate per plane as well (they share fewer than two tangent planes, so the
// plane walk runs to its end); the span ends on a pair gate.
std::int32_t candidate_pairs(CountedRefs& cylinders, CountedRefs& planes, PulleyPairs& pairs) {
    std::int32_t pulleys = 0;
    const std::int32_t n = cylinders.count();
    const std::int64_t plane_gates = planes.count();
    const auto pass_span = [&](std::int32_t i, std::int32_t first, std::int32_t last) {
        if (first > last) return 0;
        const std::int64_t gates = (last - first + 1) + plane_gates * pairs.pairing(i, first, last);
        return pass_loop_gates(kPairGate, gates);
    };
    for (std::int32_t i = 1; i <= n - 1; ++i) {
        std::int32_t passed = i;
        bool built = false;
        for (const std::int32_t j : pairs.partners(i)) {
            if (pass_span(i, passed + 1, j - 1) != 0) return pulleys;
            if (try_pulley(cylinders, planes, i, j, pairs.shared_planes(i, j))) {
                pairs.take_out(i);
                pairs.take_out(j);
                ++pulleys;
                built = true;
                break;
            }
            if (check_loop_break(kPairGate) != 0) return pulleys;
            passed = j;
        }
        if (!built && pass_span(i, passed + 1, n) != 0) return pulleys;
        if (check_loop_break(kPairGate) != 0) return pulleys;
    }
    return pulleys;
}

}  // namespace

std::int32_t recognize_pulley(CandidateWalk walk) {
    CountedRefs cylinders, planes;
    gather_feature_candidates(true, cylinders, planes, nullptr);
    if (cylinders.count() <= 1 || planes.count() <= 1) return 0;
    if (walk == CandidateWalk::Indexed) {
        PulleyPairs pairs(cylinders.count(), cylinders.data(), planes.count(), planes.data());
        if (pairs.ready()) return candidate_pairs(cylinders, planes, pairs);
    }
    return every_pair(cylinders, planes);
}

}  // namespace kv
