// Ordinate dimensions: the measured axis from the dimension's normal and
// rotation, the datum and feature planes and POINTs, and the value item that
// offsets the feature plane from the datum plane.
#include "dimensions/ordinate/ordinate_dimension_geometry.h"

#include <utility>

#include "dimensions/helpers/dimension_helpers.h"
#include "dimensions/records/dimension_lookups.h"
#include "dimensions/records/dimension_values.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/matrices.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/runtime/break_gates.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/plane_chains.h"
#include "model/objects/plane_objects.h"
#include "model/objects/point_objects.h"
#include "model/objects/value_items.h"
#include "model/value_tables.h"

namespace kv {
namespace {

constexpr SiteId kThirdSurfaceSite = 401;
constexpr SiteId kPlanesSite = 402;
constexpr SiteId kMeasureSite = 403;
constexpr SiteId kPlaceSite = 404;
constexpr SiteId kLoadSite = 405;
constexpr SiteId kLoadGate = 3501;
constexpr std::int32_t kOffsetTie = 10;

bool ordinate_type(std::int32_t type) { return type == 6 || type == 70 || type == 134 || type == 198; }
bool x_datum(std::int32_t type) { return type == 70 || type == 198; }

bool is_plane(ObjectRef ref) { return object_type(ref) == ModelType::PLANE; }

double distance_from(Vec3 p, const PlaneValue& plane) { return signed_plane_distance(p, plane.point, plane.direction); }

// A dimension without a normal lies in the world XY plane.
Vec3 dimension_normal(const EntityRecord& r) {
    return vec_length(r.dimension().normal) > 0.0 ? vec_normalize(r.dimension().normal) : Vec3{0.0, 0.0, 1.0};
}

// The normal of the first existing plane parallel to v, else v.
Vec3 snapped(Vec3 v) {
    Vec3 normal{};
    return find_plane_parallel(v, &normal) == 1 ? normal : v;
}

// The measured axis: the drawing's arbitrary X axis of the normal, turned by
// the dimension's rotation, for an X datum; the axis across it for a Y datum.
Vec3 measured_axis(const EntityRecord& r) {
    const Vec3 n = dimension_normal(r);
    Vec3 x = arbitrary_x_axis(n);
    const double rotation = r.dimension().text_direction;
    if (rotation != 0.0) x = rotate_direction_about_axis(x, r.point_block[3], n, -rotation);
    return x_datum(r.dimension().dimension_type) ? x : vec_cross(n, x);
}

// The POINT at the datum: one there already, else a new one where the datum
// plane, a plane across it and the drawing plane meet.
ObjectRef datum_point(const EntityRecord& r, ObjectRef datum_plane, Vec3 across) {
    const Vec3 p10 = r.point_block[0];
    const ObjectRef found = find_point_near_marking(p10);
    if (found.serial > 0) return found;
    ObjectRef third{};
    if (vec_length(across) > 0.0) {
        const PlaneValue plane = make_axis(p10, across);
        third = find_plane_through_line_marking(plane);
        if (!is_plane(third)) third = create_plane(current_model(), plane);
    }
    const ObjectRef point = create_point(current_model(), p10);
    define_point_3_surfaces(point, datum_plane, third, r.dimension_plane);
    return point;
}

}  // namespace

void ordinate_planes(std::int32_t index, PlaneValue* datum, PlaneValue* feature) {
    if (entity_index_ok(kPlanesSite, index) == 0) return;
    const EntityRecord& r = *entity_record(index);
    if (r.point_block == nullptr) return;
    const Vec3 d = measured_axis(r);
    *datum = PlaneValue{r.point_block[0], d};
    *feature = PlaneValue{r.point_block[3], d};
}

void measure_ordinate_dimension(std::int32_t index) {
    if (entity_index_ok(kMeasureSite, index) == 0) return;
    EntityRecord& r = *entity_record(index);
    if (r.point_block == nullptr) return;
    PlaneValue datum{}, feature{};
    ordinate_planes(index, &datum, &feature);
    r.dimension().measure_direction = datum.direction;
    if (get_dimension_value_part(index, 0) == 0.0) {
        store_dimension_value_part(index, 0, distance_from(feature.point, datum));
    }
}

std::int32_t load_ordinate_dimensions() {
    std::int32_t stop = check_loop_break(kLoadGate);
    if (stop != 0) return stop;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord& r = *entity_record(i);
        if (entity_kind(i) == EntityKind::DIMENSION && ordinate_type(r.dimension().dimension_type))
            load_ordinate_dimension(i);
        stop = check_loop_break(kLoadGate);
        if (stop != 0) break;
    }
    return stop;
}

void load_ordinate_dimension(std::int32_t index) {
    if (entity_index_ok(kLoadSite, index) == 0) return;
    EntityRecord* r = entity_record(index);
    if (r->surface_1.serial == 0 || r->surface_2.serial == 0) {
        place_ordinate_planes(index);
        r = entity_record(index);
    }
    ObjectRef a = r->surface_1;
    ObjectRef b = r->surface_2;
    ObjectRef item = plane_dimension_value(b);
    // A part-origin plane is never the driven one: measured from it instead,
    // without changing the record.
    if (is_plane(b) && is_origin_plane(b) == 1) {
        std::swap(a, b);
        item = plane_dimension_value(b);
    }
    if (item.serial > 0 || a.serial == 0 || b.serial == 0) return;

    const PlaneValue pa = eval_plane(a);
    const PlaneValue pb = eval_plane(b);
    const double d = distance_from(pb.point, pa);
    if (directions_parallel(pa.direction, pb.direction, geometry_tolerances().angle_sine) == 1) {
        item = create_value_item(current_model(), dimension_value_record(index, d, ValueKind::LINEAR));
        // Planes already on one chain refuse the offset: the item would drive
        // nothing, so the dimension measures them instead.
        if (item.serial > 0 && define_offset_plane(kOffsetTie, b, a, item) != 1) {
            delete_object(item);
            item = ObjectRef{};
        }
    }
    if (item.serial == 0) {
        item = create_value_item(current_model(), dimension_value_record(index, d, ValueKind::LINEAR_SIZE));
        define_measured_value(item, a, b);
    }
    if (item.serial == 0) return;
    set_object_entity_index(item, index);
    entity_record(index)->object = item;
    mark_locked_dimension_value(index);
}

void place_ordinate_planes(std::int32_t index) {
    if (entity_index_ok(kPlaceSite, index) == 0) return;
    if (entity_record(index)->point_block == nullptr) return;
    PlaneValue datum{}, feature{};
    ordinate_planes(index, &datum, &feature);
    entity_record(index)->dimension().measure_direction = datum.direction;

    ObjectRef a = entity_record(index)->surface_1;
    ObjectRef b = entity_record(index)->surface_2;
    if (a.serial == 0) a = find_or_create_plane(datum.point, datum.direction);
    if (b.serial == 0) b = find_or_create_plane(feature.point, feature.direction);
    // A feature on the datum plane gets a plane of its own, tied to the datum
    // plane at distance 0.
    if (a.serial != 0 && a.serial == b.serial) {
        b = create_plane(current_model(), feature);
        const ObjectRef item = dimension_plane_from_plane(b, a);
        if (item.serial > 0) {
            entity_record(index)->object = item;
            set_object_entity_index(item, index);
        }
    }
    EntityRecord& r = *entity_record(index);
    r.surface_1 = a;
    r.surface_2 = b;
    const PlaneValue pa = eval_plane(a);
    const PlaneValue pb = eval_plane(b);
    if (a.serial != 0 && b.serial != 0) store_dimension_value_part(index, 0, distance_from(pb.point, pa));

    const Vec3 across = snapped(vec_cross(eval_plane(r.dimension_plane).direction, pa.direction));
    const ObjectRef qa = a.serial != 0 ? datum_point(r, a, across) : find_point_near_marking(r.point_block[0]);
    const ObjectRef qb = find_point_near_marking(r.point_block[3]);
    EntityRecord& after = *entity_record(index);
    after.dimension().point_1 = qa;
    after.dimension().point_2 = qb;
    if (b.serial != 0) after.dimension().offsets[1] = distance_from(after.point_block[4], pb);
    const ObjectRef third = ordinate_third_surface(index);
    if (is_plane(third)) after.dimension().offsets[3] = distance_from(after.point_block[4], eval_plane(third));
}

ObjectRef ordinate_third_surface(std::int32_t index) {
    if (entity_index_ok(kThirdSurfaceSite, index) == 0) return ObjectRef{};
    const EntityRecord& r = *entity_record(index);
    ObjectRef s[3];
    point_surfaces(r.dimension().point_1, &s[0], &s[1], &s[2]);
    for (const ObjectRef& surface : s) {
        if (surface.serial == 0) continue;
        if (surface.serial != r.dimension_plane.serial && surface.serial != r.surface_1.serial) return surface;
    }
    return ObjectRef{};
}

}  // namespace kv
