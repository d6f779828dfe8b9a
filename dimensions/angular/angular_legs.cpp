// The legs of an angular dimension.
#include "dimensions/angular/angular_legs.h"

#include "dimensions/points/definition_points.h"
#include "model/entity_table.h"

namespace kv {
namespace {

constexpr DimensionPointCode kVertex = 7;
constexpr DimensionPointCode kArrowhead1 = 11;
constexpr DimensionPointCode kArrowhead2 = 12;

bool has_arrowhead(const EntityRecord& r, int leg) {
    return (leg == 1 ? r.point_lists.point_count_1 : r.point_lists.point_count_2) > 0;
}

}  // namespace

Vec3 angular_leg_direction(std::int32_t index, int leg) {
    const EntityRecord* r = entity_record(index);
    // The null test must come first because has_arrowhead dereferences the record, and the leg
    // test stops has_arrowhead from treating a leg such as 0 as leg 2.
    if (r == nullptr || (leg != 1 && leg != 2) || !has_arrowhead(*r, leg)) return Vec3{};
    Vec3 vertex{};
    if (!dimension_vertex(index, &vertex)) return Vec3{};
    const Vec3 d = vec_sub(get_dimension_point(index, leg == 1 ? kArrowhead1 : kArrowhead2), vertex);
    // An arrowhead lying on the vertex gives no direction, so zero is returned instead of
    // normalising a zero length.
    return vec_length(d) > 0.0 ? vec_normalize(d) : Vec3{};
}

}  // namespace kv
