// The POINTs at the origins of linear and ordinate dimensions: found near
// the origin, taken from a centre mark whose line ends there, or (for an
// ordinate) made; a linear dimension's POINTs are put on its planes.
#include "dimensions/load/dimension_points_on_model.h"

#include <optional>

#include "dimensions/helpers/dimension_helpers.h"
#include "dimensions/load/dimension_geometry.h"
#include "dimensions/points/definition_points.h"
#include "dimensions/styles/dimension_variables.h"
#include "drawing/origin/part_origin.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/object_registry.h"
#include "model/objects/point_objects.h"
#include "model/value_tables.h"

namespace kv {
namespace {

constexpr SiteId kIndexSite = 107;
constexpr SiteId kAttachFirstSite = 303;
constexpr SiteId kAttachSecondSite = 304;
constexpr std::int32_t kCheckDistance = 1;
// Point codes of the two origins.
constexpr DimensionPointCode kFirstOrigin = 3;
constexpr DimensionPointCode kSecondOrigin = 0;

bool linear_type(std::int32_t t) { return t == 0 || t == 1 || t == 128 || t == 129; }
bool ordinate_type(std::int32_t t) { return t == 6 || t == 70 || t == 134 || t == 198; }

bool is_dimension_of(std::int32_t index, bool (*type_test)(std::int32_t)) {
    if (entity_index_ok(kIndexSite, index) == 0) return false;
    const EntityRecord& r = *entity_record(index);
    return entity_kind(index) == EntityKind::DIMENSION && type_test(r.dimension().dimension_type);
}

// How far a POINT may lie from the origin the dimension gives: the
// extension-line offset.
double search_width(std::int32_t index) { return dimension_dimexo_scaled(index) + geometry_tolerances().lo_length; }

// The POINT at a linear dimension's origin: at its saved position, else
// within the width on the extension-line plane.
ObjectRef origin_point(Vec3 origin, ObjectRef surface, double width) {
    const ObjectRef at = find_point_near_saved(origin, geometry_tolerances().lo_length);
    if (at.serial > 0 || object_type(surface) != ModelType::PLANE) return at;
    return find_point_on_plane(origin, eval_plane(surface), width);
}

// An origin at the end of a centre-mark line: the dimension keeps the link
// and takes the mark's CYLINDER as the bottom of that side, or else the
// POINT the mark stands for.
void take_centre_mark(Vec3 origin, double width, EntityLink* link, ObjectRef* bottom, ObjectRef* point) {
    const std::optional<EntityLink> end = find_line_end_near(origin, width);
    if (!end) return;
    const EntityLink found = *end;
    *link = found;
    const ObjectRef mark = entity_record(found.entity)->object;
    if (object_type(mark) == ModelType::CYLINDER) {
        *bottom = mark;
    } else {
        *point = dimension_point_object(mark);
    }
}

}  // namespace

void constrain_linear_dimension_points(std::int32_t index) {
    if (!is_dimension_of(index, linear_type)) return;
    const double width = search_width(index);
    const Vec3 p13 = get_dimension_point(index, kFirstOrigin);
    const Vec3 p14 = get_dimension_point(index, kSecondOrigin);
    EntityRecord& r = *entity_record(index);
    DimensionFields& d = r.dimension();

    const ObjectRef first = origin_point(p13, r.surface_1, width);
    if (first.serial > 0) d.point_1 = first;
    const ObjectRef second = origin_point(p14, r.surface_2, width);
    if (second.serial > 0) d.point_2 = second;
    if (first.serial == 0) take_centre_mark(p13, width, &d.linked_entity_1, &d.bottom_plane_1, &d.point_1);
    if (second.serial == 0) take_centre_mark(p14, width, &d.linked_entity_2, &d.bottom_plane_2, &d.point_2);

    const auto attach = part_origin_services().attach_point_to_surface;
    if (d.point_1.serial > 0) attach(kAttachFirstSite, kCheckDistance, d.point_1, r.surface_1);
    if (d.point_2.serial > 0) attach(kAttachSecondSite, kCheckDistance, d.point_2, r.surface_2);
}

void constrain_ordinate_points(std::int32_t index) {
    if (!is_dimension_of(index, ordinate_type)) return;
    EntityRecord& r = *entity_record(index);
    DimensionFields& d = r.dimension();
    if (d.point_1.serial > 0 && d.point_2.serial > 0) return;
    const double width = search_width(index);
    const double lo = geometry_tolerances().lo_length;
    const Vec3 datum = get_dimension_point(index, kFirstOrigin);
    const Vec3 feature = get_dimension_point(index, kSecondOrigin);
    const auto near = [&](Vec3 p) {
        const ObjectRef at = find_point_near_saved(p, lo);
        return at.serial > 0 ? at : find_point_near_saved(p, width);
    };
    if (d.point_1.serial == 0) d.point_1 = near(datum);
    if (d.point_2.serial == 0) d.point_2 = near(feature);
    if (r.point_block != nullptr && object_type(r.surface_2) == ModelType::PLANE) {
        const PlaneValue plane = eval_plane(r.surface_2);
        d.offsets[1] = signed_plane_distance(r.point_block[4], plane.point, plane.direction);
    }
    if (d.point_2.serial == 0) take_centre_mark(feature, width, &d.linked_entity_2, &d.bottom_plane_2, &d.point_2);
    if (d.point_1.serial == 0) d.point_1 = create_point(current_model(), datum);
    if (d.point_2.serial == 0 && d.bottom_plane_2.serial == 0) d.point_2 = create_point(current_model(), feature);
}

void linear_dimension_noop(std::int32_t /*index*/, ObjectRef /*dimension*/) {}

}  // namespace kv
