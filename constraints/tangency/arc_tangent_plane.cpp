#include "constraints/tangency/arc_tangent_plane.h"

#include <cmath>

#include "constraints/constraint_count.h"
#include "constraints/tangency/plane_tangent.h"
#include "dimensions/records/equal_links.h"
#include "drawing/attach/point_attachment.h"
#include "foundation/geometry/arcs.h"
#include "foundation/geometry/axes.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "foundation/runtime/break_gates.h"
#include "model/entity_table.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/arc_objects.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/plane_chains.h"
#include "model/objects/plane_objects.h"
#include "model/objects/point_objects.h"
#include "model/objects/value_items.h"
#include "model/value_records.h"
#include "model/value_tables.h"

namespace kv {

namespace {

constexpr SiteId kCentrePlaneGate = 3631;
constexpr SiteId kDimensionGate = 3633;

constexpr std::int32_t kValueHasConstruction = -7;
constexpr std::int32_t kValueIsSurfaceDistance = -8;
constexpr std::int32_t kSurfaceOffsetFromPlane = -11;  // -11, -12, -13 by surface
constexpr std::int32_t kSurfaceIsBase = -14;           // -14, -15, -16 by surface
constexpr std::int32_t kFeatureMarked = -17;

// The kinds of relation tie_centre_to_tangent_plane makes.
constexpr std::int32_t kMeasuredBetween = 1;  // the distance of the two planes drives the radius
constexpr std::int32_t kOffsetByRadius = 2;   // one plane offset from the other by the radius
constexpr std::int32_t kExistingOffset = 3;   // an offset already there follows the radius
constexpr std::int32_t kBothPlaced = 4;       // line and centre placed: the radius follows them

constexpr std::int32_t kTangentLinkSite = 401;
constexpr std::int32_t kFollowRadiusSite = 2;
constexpr std::int32_t kRadiusFollowsSite = 3;

bool same_serial(ObjectRef a, ObjectRef b) { return a.serial == b.serial; }

// The index point_dimensioned_across reads while one lives.
DimensionsByPoint* g_dimensions_by_point = nullptr;

std::uint64_t point_key(std::int32_t model, std::int32_t serial) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(model)) << 32) | static_cast<std::uint32_t>(serial);
}

bool is_linear_dimension(const EntityRecord& r) {
    if (r.kind != EntityKind::DIMENSION) return false;
    const std::int32_t type = r.dimension().dimension_type;
    return type == 0 || type == 1 || type == 128 || type == 129;
}

// 1 when the record is a linear dimension from the point whose first
// surface is parallel to the normal.
bool dimension_across(std::int32_t index, ObjectRef point, Vec3 normal) {
    const EntityRecord* r = entity_record(index);
    return r != nullptr && is_linear_dimension(*r) &&
           same_object(r->dimension().point_1, point.model, point.serial) == 1 &&
           vectors_parallel_exact(stored_plane(r->surface_1).direction, normal) == 1;
}

// The table walked through the index: the records between two of the
// point's dimensions pass the gate in one go. 1 at the first dimension
// across, 0 when none (or the gate stops the walk).
std::int32_t indexed_dimension_across(const DimensionsByPoint& index, ObjectRef point, Vec3 normal) {
    const std::int32_t last = entity_count();
    std::int32_t next = 1;
    for (const std::int32_t i : index.records_of(point)) {
        if (i > last) break;
        if (i > next && pass_loop_gates(kDimensionGate, i - next) != 0) return 0;
        if (dimension_across(i, point, normal)) return 1;
        if (check_loop_break(kDimensionGate) != 0) return 0;
        next = i + 1;
    }
    if (last >= next) pass_loop_gates(kDimensionGate, last - next + 1);
    return 0;
}

bool is_plane(ObjectRef ref) { return object_type(ref) == ModelType::PLANE; }

double distance_from(ObjectRef moved, ObjectRef base) {
    const PlaneValue m = stored_plane(moved);
    const PlaneValue b = stored_plane(base);
    return signed_plane_distance(m.point, b.point, b.direction);
}

// The refusal of the centre's surfaces, in their order: one offset from T
// (-11 to -13), then one that is T's base (-14 to -16); 0 when none.
std::int32_t surface_refusal(ObjectRef centre, ObjectRef tangent, ObjectRef tangent_base) {
    ObjectRef s[3];
    point_surfaces(centre, &s[0], &s[1], &s[2]);
    for (std::int32_t i = 0; i < 3; ++i)
        if (is_plane(s[i]) && same_serial(follow_plane_chain(CHAIN_PARENT, s[i]), tangent))
            return kSurfaceOffsetFromPlane - i;
    for (std::int32_t i = 0; i < 3; ++i)
        if (is_plane(s[i]) && tangent_base.serial != 0 && same_serial(s[i], tangent_base)) return kSurfaceIsBase - i;
    return 0;
}

// The plane through the centre parallel to T that plane_through_point_parallel
// in mode 1 would take, found without attaching anything: a member plane of
// the centre, else an existing plane through the centre; null when a new
// one would be made.
ObjectRef existing_parallel_plane(ObjectRef centre, ObjectRef tangent) {
    ObjectRef found;
    if (find_parallel_member_plane(centre, tangent, &found) == 1) return found;
    Vec3 normal = stored_plane(tangent).direction;
    Vec3 snapped = normal;
    if (find_plane_parallel(normal, &snapped) == 1) normal = snapped;
    return find_plane_through_line_marking(make_axis(stored_point(centre), normal));
}

// The distance of T from P, measured, drives the radius.
void measure_between(ObjectRef tangent, ObjectRef parallel, ObjectRef radius) {
    const PlaneValue p = stored_plane(parallel);
    const double d = signed_plane_distance(stored_plane(tangent).point, p.point, p.direction);
    const ObjectRef value = create_value_item(current_model(), make_value_record(d, ValueKind::LINEAR_SIZE));
    define_measured_value(value, tangent, parallel);
    link_equal_dimensions(follow_equal_links(radius), value, kTangentLinkSite);
}

// What kind 4 gives: a refusal when the line's item is already built, 0
// when there is nothing to tie, else 4 (the relation made when `build`).
// The line and the centre are both placed by their own items here, so the
// radius follows their distance, measured; an item of the line measured
// from the centre itself would put the line through the centre.
std::int32_t tie_both_placed(ObjectRef tangent, ObjectRef parallel, ObjectRef cylinder, ObjectRef radius,
                             ObjectRef tangent_base, bool build) {
    const ObjectRef tangent_value = plane_dimension_value(tangent);
    if (object_construction(tangent_value) == VALUE_SURFACE_DISTANCE) return kValueIsSurfaceDistance;
    if (is_object_defined(tangent_value) != 0) return kValueHasConstruction;
    if (tangent_value.serial < 1 || cylinder.serial < 1 || tangent_base.serial < 1 ||
        get_dimension_value_tag(tangent_value) != 0)
        return 0;
    if (build) measure_between(tangent, parallel, radius);
    return kBothPlaced;
}

// X follows the radius, or, when X is already built, the radius follows X.
void link_to_radius(ObjectRef value, ObjectRef radius) {
    if (is_object_defined(value) == 0) {
        link_equal_dimensions(value, radius, kFollowRadiusSite);
    } else if (is_object_defined(radius) == 0) {
        link_equal_dimensions(radius, value, kRadiusFollowsSite);
    }
}

// The moved plane offset from the base by the radius, signed by its side.
void offset_by_radius(ObjectRef base, ObjectRef moved, ObjectRef radius) {
    const double d = distance_from(moved, base);
    const double s = stored_value_record(radius).secondary_value;
    const ObjectRef value = create_value_item(current_model(), make_value_record(d >= 0.0 ? s : -s, ValueKind::LINEAR));
    if (define_offset_plane(12, moved, base, value) != 1) define_measured_value(value, base, moved);
    link_to_radius(value, radius);
}

// The plane through the centre parallel to T and the kind for a centre that
// is not yet fully defined.
std::int32_t tie_free_centre(ObjectRef centre, ObjectRef tangent, ObjectRef radius, ObjectRef* parallel) {
    const std::int32_t mode = point_dimensioned_across(centre, tangent);
    const ObjectRef p = plane_through_point_parallel(3, mode, tangent, centre);
    *parallel = p;
    ObjectRef tv, t_on_p, pv, p_on_t;
    plane_offset_value_on(tangent, p, &tv, &t_on_p);
    plane_offset_value_on(p, tangent, &pv, &p_on_t);
    if (tv.serial == 0 && pv.serial == 0) {
        offset_by_radius(tangent, p, radius);
        return kOffsetByRadius;
    }
    if (t_on_p.serial != 0 || p_on_t.serial != 0) {
        link_to_radius(t_on_p.serial != 0 ? t_on_p : p_on_t, radius);
        return kExistingOffset;
    }
    if (tv.serial != 0 && pv.serial != 0) {
        measure_between(tangent, p, radius);
        return kMeasuredBetween;
    }
    if (tv.serial != 0) {
        offset_by_radius(tangent, p, radius);
    } else {
        offset_by_radius(p, tangent, radius);
    }
    return kOffsetByRadius;
}

// For a fully defined centre: kind 2 when the parallel plane is free, else
// kind 4. A refusal or 0 of kind 4 is decided before anything is attached,
// so that it leaves the model as it was.
std::int32_t tie_defined_centre(ObjectRef centre, ObjectRef tangent, ObjectRef cylinder, ObjectRef radius,
                                ObjectRef tangent_base, ObjectRef* parallel) {
    const ObjectRef found = existing_parallel_plane(centre, tangent);
    const bool free_plane =
        found.serial == 0 || (is_origin_plane(found) == 0 && plane_dimension_value(found).serial == 0);
    if (!free_plane) {
        const std::int32_t answer = tie_both_placed(tangent, found, cylinder, radius, tangent_base, false);
        if (answer != kBothPlaced) return answer;
    }
    const ObjectRef p = plane_through_point_parallel(4, 1, tangent, centre);
    *parallel = p;
    if (free_plane) {
        offset_by_radius(tangent, p, radius);
        return kOffsetByRadius;
    }
    return tie_both_placed(tangent, p, cylinder, radius, tangent_base, true);
}

}  // namespace

std::int32_t constrain_arc_tangent_to_plane(std::int32_t, ObjectRef arc, ObjectRef plane) {
    const ObjectRef cylinder = arc_cylinder(arc);
    const ObjectRef centre = cylinder_centre_point(cylinder);
    std::int32_t r = 0;
    if (centre_has_dimensioned_plane(centre) == 1) r = constrain_plane_tangent(301, plane, cylinder);
    if (r == 0) r = tie_centre_to_tangent_plane(302, cylinder, plane);
    if (r > 0) pin_tangent_point(arc, plane);
    return r;
}

std::int32_t tie_centre_to_tangent_plane(std::int32_t, ObjectRef cylinder, ObjectRef plane) {
    const ObjectRef radius = cylinder_radius_value(cylinder);
    const ObjectRef centre = cylinder_centre_point(cylinder);
    const ObjectRef tangent_base = follow_plane_chain(CHAIN_PARENT, plane);
    if (const std::int32_t refusal = surface_refusal(centre, plane, tangent_base); refusal != 0) return refusal;
    std::int32_t mark = 0;
    if (get_feature_mark(cylinder, &mark) == 1) return kFeatureMarked;

    ObjectRef parallel;
    const std::int32_t result = member_count(centre) < 3
                                    ? tie_free_centre(centre, plane, radius, &parallel)
                                    : tie_defined_centre(centre, plane, cylinder, radius, tangent_base, &parallel);
    if (result > 0 && result != kBothPlaced && object_type(centre) == ModelType::POINT) {
        attach_point_to_surface(406, 1, centre, plane);
        attach_point_to_surface(407, 1, centre, parallel);
    }
    if (result > 0) ++dimension_constraint_count();
    return result;
}

void pin_tangent_point(ObjectRef arc, ObjectRef plane) {
    const ArcRecord a = stored_arc(arc);
    if (arc_is_full_circle(a) != 0) return;
    const PlaneValue t = stored_plane(plane);
    const Vec3 tp = project_point_to_plane(a.centre, t.point, t.direction);
    const ObjectRef touch = find_point_near_marking(tp);
    if (touch.serial == 0) return;

    const ObjectRef centre = arc_centre_point(arc);
    const PlaneValue radial = make_axis(tp, vec_normalize(vec_cross(t.direction, arc_axis(a).direction)));
    const ObjectRef origin = find_origin_plane(radial);
    ObjectRef through;
    if (origin.serial != 0) {
        const PlaneValue o = stored_plane(origin);
        through = create_plane(current_model(), make_axis(tp, o.direction));
        const double d = signed_plane_distance(tp, o.point, o.direction);
        const ObjectRef value = create_value_item(current_model(), make_value_record(d, ValueKind::LINEAR));
        define_offset_plane(11, through, origin, value);
        define_point_plane_value(value, origin, centre);
    } else {
        through = create_plane(current_model(), radial);
        define_plane_through_point(through, centre);
    }
    detach_object(touch);
    attach_point_to_surface(404, 1, touch, plane);
    attach_point_to_surface(405, 1, touch, through);
}

std::int32_t centre_has_dimensioned_plane(ObjectRef point) {
    if (check_loop_break(kCentrePlaneGate) != 0) return 0;
    for (std::int32_t i = 1; i <= member_count(point); ++i) {
        const ObjectRef member = get_member(i, point);
        if (is_plane(member) && object_entity_index(plane_dimension_value(member)) > 0) return 1;
        if (check_loop_break(kCentrePlaneGate) != 0) return 0;
    }
    return 0;
}

std::int32_t point_dimensioned_across(ObjectRef point, ObjectRef plane) {
    const Vec3 normal = stored_plane(plane).direction;
    if (check_loop_break(kDimensionGate) == 0) {
        if (g_dimensions_by_point != nullptr) {
            if (indexed_dimension_across(*g_dimensions_by_point, point, normal) == 1) return 1;
        } else {
            for (std::int32_t i = 1; i <= entity_count(); ++i) {
                if (dimension_across(i, point, normal)) return 1;
                if (check_loop_break(kDimensionGate) != 0) break;
            }
        }
    }
    ObjectRef found;
    return find_parallel_member_plane(point, plane, &found);
}

DimensionsByPoint::DimensionsByPoint() : records_(entity_count()), outer_(g_dimensions_by_point) {
    for (std::int32_t i = 1; i <= records_; ++i) {
        const EntityRecord* r = entity_record(i);
        if (r == nullptr || !is_linear_dimension(*r)) continue;
        by_point_[point_key(r->dimension().point_1.model, r->dimension().point_1.serial)].push_back(i);
    }
    g_dimensions_by_point = this;
}

DimensionsByPoint::~DimensionsByPoint() { g_dimensions_by_point = outer_; }

std::vector<std::int32_t> DimensionsByPoint::records_of(ObjectRef point) const {
    std::vector<std::int32_t> out;
    if (const auto it = by_point_.find(point_key(point.model, point.serial)); it != by_point_.end()) out = it->second;
    for (std::int32_t i = records_ + 1; i <= entity_count(); ++i) out.push_back(i);
    return out;
}

ObjectRef plane_offset_value_on(ObjectRef p, ObjectRef q, ObjectRef* value, ObjectRef* on_q) {
    *value = plane_dimension_value(p);
    *on_q = ObjectRef{};
    if (value->serial == 0) return ObjectRef{};
    const ObjectRef base = follow_plane_chain(CHAIN_PARENT, p);
    if (q.serial != 0 && same_serial(base, q)) *on_q = *value;
    return base;
}

}  // namespace kv
