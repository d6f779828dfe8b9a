// Linear and aligned dimensions in the model. Each becomes two planes
// through its extension-line origins, with its measuring direction as
// normal, tied by one value item: a LINEAR item that drives the plane at the
// second origin from the plane at the first, or a LINEAR_SIZE item measured
// between them when they already hang on one chain. Planes are shared, so
// every dimension and line in one plane of the part refers to one PLANE.
#include "dimensions/linear/linear_dimension_geometry.h"

#include <cmath>
#include <utility>

#include "dimensions/helpers/dimension_helpers.h"
#include "dimensions/linear/offset_chains.h"
#include "dimensions/records/dimension_lookups.h"
#include "dimensions/records/dimension_values.h"
#include "dimensions/styles/dimension_variables.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/matrices.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "foundation/runtime/break_gates.h"
#include "model/entity_table.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/plane_chains.h"
#include "model/objects/plane_objects.h"
#include "model/objects/value_items.h"
#include "model/value_records.h"
#include "model/value_tables.h"

namespace kv {
namespace {

constexpr SiteId kMeasureSite = 3401;
constexpr SiteId kPlaneSite = 3402;
constexpr SiteId kPlaceSite = 3403;
constexpr SiteId kLoadOneSite = 3404;
constexpr SiteId kLoadSite = 3405;
constexpr std::int32_t kReversedSite = 201;
constexpr std::int32_t kAsDrawnSite = 202;
constexpr std::int32_t kChainSizeSite = 203;
constexpr std::int32_t kPlacedSizeSite = 204;
constexpr std::int32_t kMeasuredSizeSite = 205;
constexpr std::int32_t kTurnedToDrawnSite = 303;
constexpr std::int32_t kDrawnToTurnedSite = 304;
constexpr std::int32_t kZeroLength = 0;

// Values of EntityRecord::dimension().direction.
constexpr std::int32_t kDirectionReversed = 1;
constexpr std::int32_t kDirectionAsDrawn = 2;
constexpr std::int32_t kDirectionSize = 3;

// define_offset_plane mode of a driving linear dimension.
constexpr std::int32_t kDrivingTie = 22;

// Definition-point slots (slot n holds DXF group 10 + n).
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr int kLineSlot = 0;
constexpr int kTextSlot = 1;
constexpr int kFirstOrigin = 3;
constexpr int kSecondOrigin = 4;

bool linear_type(std::int32_t type) { return type == 0 || type == 1 || type == 128 || type == 129; }
bool is_plane(ObjectRef ref) { return object_type(ref) == ModelType::PLANE; }
bool has(ObjectRef ref) { return ref.serial != 0; }

PlaneValue current_plane(ObjectRef plane) {
    PlaneValue p{};
    get_plane(&plane, &p);
    return p;
}

// The signed distance of PB's point from PA.
double plane_gap(const PlaneValue& pa, const PlaneValue& pb) {
    return vec_dot(vec_sub(pb.point, pa.point), pa.direction);
}

// The extrusion as read; the world Z axis when the entity has none.
Vec3 extrusion_of(const EntityRecord& r) {
    return vec_length(r.dimension().normal) > 0.0 ? vec_normalize(r.dimension().normal) : Vec3{0.0, 0.0, 1.0};
}

void mark_value_proportional(ObjectRef item, const EntityRecord& r) {
    set_object_bit7(item, (r.flags & ENTITY_ANGLE_BRACKETS) != 0 ? 1 : 0);
}

// The sides of a dimension whose surfaces were just exchanged follow them:
// the origins and everything kept per side change places, the dimension
// line point moves onto the extension line farther from it, and the
// direction flag turns.
void exchange_linear_sides(std::int32_t index) {
    EntityRecord& r = *entity_record(index);
    if (!linear_type(r.dimension().dimension_type) || r.point_block == nullptr) return;
    Vec3* points = r.point_block;
    const PlaneValue s1 = current_plane(r.surface_1);
    const PlaneValue s2 = current_plane(r.surface_2);
    const Vec3 g10 = points[kLineSlot];
    const double d1 = std::fabs(signed_plane_distance(g10, s1.point, s1.direction));
    const double d2 = std::fabs(signed_plane_distance(g10, s2.point, s2.direction));
    const PlaneValue& farther = d1 > d2 ? s1 : s2;
    if (vec_length(farther.direction) > 0.0)
        points[kLineSlot] = project_point_to_plane(g10, farther.point, farther.direction);
    std::swap(points[kFirstOrigin], points[kSecondOrigin]);

    DimensionFields& d = r.dimension();
    std::swap(d.leg_offsets[0], d.leg_offsets[1]);
    std::swap(d.leg_offsets[2], d.leg_offsets[3]);
    double f = static_cast<double>(d.arc_quadrant);
    if (std::fabs(f) <= 1.0) f = f > 0.0 ? 1.0 - f : -(1.0 + f);
    d.arc_quadrant = static_cast<std::int32_t>(-f);
    std::swap(r.point_lists.point_count_1, r.point_lists.point_count_2);
    std::swap(r.point_lists.points_1, r.point_lists.points_2);
    std::swap(d.extension_line_index_1, d.extension_line_index_2);
    if (d.direction == kDirectionReversed) {
        set_dimension_direction(kTurnedToDrawnSite, index, kDirectionAsDrawn);
    } else if (d.direction == kDirectionAsDrawn) {
        set_dimension_direction(kDrawnToTurnedSite, index, kDirectionReversed);
    }
    std::swap(d.point_3, d.point_4);
    std::swap(d.point_1, d.point_2);
    std::swap(d.linked_entity_1, d.linked_entity_2);
    d.legs_swapped = d.legs_swapped == 1 ? 0 : 1;
}

// The origins exchanged so that the old first origin carries the driven
// plane: the dimension line point moves along its line onto the old first
// extension line, the nominal value changes sign, and the surfaces and
// origin points change places with them.
void reverse_dimension(std::int32_t index, const PlaneValue& pa) {
    EntityRecord& r = *entity_record(index);
    Vec3* points = r.point_block;
    const Vec3 first = points[kFirstOrigin];
    points[kLineSlot] = project_point_to_plane(points[kLineSlot], pa.point, pa.direction);
    points[kFirstOrigin] = points[kSecondOrigin];
    points[kSecondOrigin] = first;
    set_dimension_direction(kReversedSite, index, kDirectionReversed);
    store_dimension_value_part(index, 0, -get_dimension_value_part(index, 0));
    std::swap(r.surface_1, r.surface_2);
    std::swap(r.dimension().point_1, r.dimension().point_2);
}

// A LINEAR_SIZE item measured between the two planes.
ObjectRef measured_size(std::int32_t index, ObjectRef a, ObjectRef b, double d) {
    const ObjectRef item = create_value_item(current_model(), dimension_value_record(index, d, ValueKind::LINEAR_SIZE));
    define_measured_value(item, a, b);
    return item;
}

// The direction a linear dimension measures in by its definition: a
// rotated one along its line's rotation (group 50, about its own X axis), an
// aligned one from its first origin to its second. Drawing programs differ
// in where they put the dimension line point (group 10): on the second
// extension line, on the first, or on the second origin itself, so the
// direction is not taken from it while these say it. The zero vector when
// neither does (an aligned dimension whose origins coincide).
Vec3 measured_direction(const EntityRecord& r, Vec3 n) {
    const std::int32_t type = r.dimension().dimension_type;
    if (type == 0 || type == 128) {
        const Vec3 x = arbitrary_x_axis(n);
        const Vec3 y = vec_normalize(vec_cross(n, x));
        const double a = r.dimension().line_rotation / kDegreesPerRadian;
        return vec_add(vec_scale(x, std::cos(a)), vec_scale(y, std::sin(a)));
    }
    const Vec3 along = vec_sub(r.point_block[kSecondOrigin], r.point_block[kFirstOrigin]);
    return vec_length(along) > 0.0 ? vec_normalize(along) : Vec3{};
}

}  // namespace

Vec3 linear_dimension_direction(std::int32_t index) {
    const EntityRecord* r = entity_record(index);
    if (r == nullptr || r->point_block == nullptr) return Vec3{};
    const Vec3* points = r->point_block;
    const Vec3 n = extrusion_of(*r);
    Vec3 d = measured_direction(*r, n);
    if (vec_length(d) == 0.0) {
        // From the dimension line point across the extension line through
        // the second origin.
        const Vec3 e = vec_sub(points[kLineSlot], points[kSecondOrigin]);
        d = vec_length(e) != 0.0 ? vec_cross(vec_normalize(e), n)
                                 : vec_normalize(vec_sub(points[kLineSlot], points[kTextSlot]));
        const DimensionVariables* v = dimension_variables(index);
        if (v != nullptr && v->oblique != 0.0)
            d = rotate_direction_about_axis(d, points[kFirstOrigin], n, 90.0 - v->oblique);
    }
    d = vec_normalize(d);
    Vec3 shared{};
    if (vec_length(d) > 0.0 && find_plane_parallel(d, &shared) == 1) d = shared;
    return d;
}

PlaneValue extension_line_plane(std::int32_t index, int which) {
    if (entity_index_ok(kPlaneSite, index) == 0) return PlaneValue{};
    const EntityRecord* r = entity_record(index);
    if (r->point_block == nullptr) return PlaneValue{};
    const Vec3 origin = r->point_block[which == 1 ? kFirstOrigin : kSecondOrigin];
    return make_axis(origin, linear_dimension_direction(index));
}

void measure_linear_dimension(std::int32_t index) {
    if (entity_index_ok(kMeasureSite, index) == 0) return;
    EntityRecord& r = *entity_record(index);
    if (r.point_block == nullptr) return;
    const Vec3 d = linear_dimension_direction(index);
    const double length = vec_dot(vec_sub(r.point_block[kSecondOrigin], r.point_block[kFirstOrigin]), d);
    // A dimension without a direction (its line point on its second origin
    // and its text point there too) measures nothing either.
    if (vec_length(d) > 0.0 && std::fabs(length) > geometry_tolerances().up_length) {
        r.dimension().measure_direction = d;
        if (get_dimension_value_part(index, 0) == 0.0) store_dimension_value_part(index, 0, length);
        return;
    }
    mark_entity_deleted(kZeroLength, index, 0.0);
}

std::int32_t load_linear_dimensions() {
    std::int32_t stop = check_loop_break(kLoadSite);
    if (stop != 0) return stop;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord* r = entity_record(i);
        if (r != nullptr && entity_kind(i) == EntityKind::DIMENSION && linear_type(r->dimension().dimension_type))
            load_linear_dimension(i);
        stop = check_loop_break(kLoadSite);
        if (stop != 0) break;
    }
    return stop;
}

ObjectRef place_extension_planes(std::int32_t index) {
    if (entity_index_ok(kPlaceSite, index) == 0) return ObjectRef{};
    const auto rec = [index]() -> EntityRecord& { return *entity_record(index); };
    if (rec().point_block == nullptr) return ObjectRef{};
    ObjectRef a = rec().surface_1;
    ObjectRef b = rec().surface_2;
    bool done = false;
    bool reversed = false;
    PlaneValue pa = extension_line_plane(index, 1);
    PlaneValue pb = extension_line_plane(index, 2);

    if (!has(b)) {
        b = find_plane_through_line_marking(pb);
        const ObjectRef w = plane_dimension_value(b);
        rec().surface_2 = b;
        if (has(w) && has(b)) {
            // The plane at the second origin is driven already: drive the
            // other one, or re-root a chain so that one of them is free.
            a = find_plane_through_line_marking(pa);
            rec().surface_1 = a;
            if (!has(a)) {
                reversed = true;
            } else if (planes_share_chain(a, b) == 1) {
                done = true;
            } else if (follow_dimension_chain(b) == 1) {
                // b is the free root of its chain now
            } else if (follow_dimension_chain(a) == 1) {
                reversed = true;
            } else if (is_origin_plane(b) == 1) {
                reversed = true;
            } else {
                done = true;
            }
        }
    }
    if (!done) {
        if (!has(a)) a = find_plane_through_line_marking(pa);
        if (!has(b)) b = find_plane_through_line_marking(pb);
        if (has(a) && has(b) && planes_share_chain(a, b) == 1) {
            done = true;
            reversed = false;
        }
    }
    if (reversed) {
        reverse_dimension(index, pa);
        pa = extension_line_plane(index, 1);
        pb = extension_line_plane(index, 2);
    } else {
        set_dimension_direction(kAsDrawnSite, index, kDirectionAsDrawn);
    }
    const double d = plane_gap(pa, pb);

    ObjectRef result;
    if (!done) {
        if (std::fabs(d) >= geometry_tolerances().lo_length) {
            a = rec().surface_1;
            b = rec().surface_2;
            if (!has(a)) a = find_or_create_plane(pa.point, pa.direction);
            rec().dimension().measure_direction = current_plane(a).direction;
            if (!has(b)) b = find_or_create_plane(pb.point, pb.direction);
            rec().surface_1 = a;
            rec().surface_2 = b;
            store_dimension_value_part(index, 0, d);
        }
    } else {
        result = measured_size(index, a, b, d);
        rec().object = result;
        set_dimension_direction(kChainSizeSite, index, kDirectionSize);
        rec().surface_1 = a;
        rec().surface_2 = b;
        store_dimension_value_part(index, 0, d);
        mark_value_proportional(result, rec());
        combine_chain_values(result, a, b);
    }
    rec().dimension().reversed = reversed ? 1 : 0;
    return result;
}

void load_linear_dimension(std::int32_t index) {
    if (entity_index_ok(kLoadOneSite, index) == 0) return;
    const auto rec = [index]() -> EntityRecord& { return *entity_record(index); };
    ObjectRef v = rec().object;
    ObjectRef a = rec().surface_1;
    ObjectRef b = rec().surface_2;
    ObjectRef placed;
    if (!has(a) && !has(b)) {
        placed = place_extension_planes(index);
        a = rec().surface_1;
        b = rec().surface_2;
        if (!has(placed)) v = plane_dimension_value(b);
    }
    if (!has(placed) && !has(v) && (rec().flags & ENTITY_REFERENCE_TEXT) == 0 && has(a) && has(b)) {
        if (is_origin_plane(b) == 1) {
            // The origin plane becomes the base.
            std::swap(rec().surface_1, rec().surface_2);
            exchange_linear_sides(index);
            a = rec().surface_1;
            b = rec().surface_2;
        }
        v = plane_dimension_value(b);
        if (!has(v)) {
            PlaneValue pa = current_plane(a);
            const PlaneValue pb = current_plane(b);
            if (is_origin_plane(a) == 1) {
                // A driving dimension never takes a reference plane itself as
                // its base.
                a = find_plane_through_line_marking(pa);
                if (!is_plane(a)) a = create_plane(current_model(), pa);
                rec().surface_1 = a;
                pa = current_plane(a);
            }
            const double d = plane_gap(pa, pb);
            v = create_value_item(current_model(), dimension_value_record(index, d, ValueKind::LINEAR));
            // Planes of one chain cannot drive each other: the dimension then
            // measures the distance instead.
            if (define_offset_plane(kDrivingTie, b, a, v) != 1) {
                delete_object(v);
                v = ObjectRef{};
            }
        }
    }
    if (has(placed)) {
        v = placed;
        set_dimension_direction(kPlacedSizeSite, index, kDirectionSize);
    } else if (!has(v) && is_plane(a) && is_plane(b)) {
        v = measured_size(index, a, b, plane_gap(current_plane(a), current_plane(b)));
        set_dimension_direction(kMeasuredSizeSite, index, kDirectionSize);
    }
    if (v.serial < 1) return;
    set_object_entity_index(v, index);
    rec().object = v;
    mark_locked_dimension_value(index);
    mark_value_proportional(v, rec());
}

}  // namespace kv
