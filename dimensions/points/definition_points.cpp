// The point codes of a dimension record mapped to its definition points, one
// row of codes per family of dimension types, and the two points no group
// holds: the centre of a diameter dimension and the vertex of an angular one.
#include "dimensions/points/definition_points.h"

#include <array>

#include "foundation/geometry/axes.h"
#include "foundation/geometry/plane_geometry.h"
#include "model/entity_table.h"
#include "model/object_registry.h"
#include "model/value_tables.h"

namespace kv {
namespace {

constexpr std::int32_t kPointSite = 100;
constexpr std::int32_t kTypeFlag32 = 32;

// Where a code takes its point from: a definition point slot (group 10 + n),
// or a point worked out from the record.
enum class Source : std::int8_t { ZERO, G10, G11, G13, G14, G15, G16, VERTEX, CENTRE, ARROW_1, ARROW_2 };

using CodeRow = std::array<Source, 13>;

constexpr Source Z = Source::ZERO;
constexpr Source G10 = Source::G10, G11 = Source::G11, G13 = Source::G13, G14 = Source::G14, G15 = Source::G15,
                 G16 = Source::G16;
constexpr Source V = Source::VERTEX, C = Source::CENTRE, A1 = Source::ARROW_1, A2 = Source::ARROW_2;

// Codes 0 to 12 of each family of types.
// clang-format off
// code                                0    1  2  3    4    5    6    7    8    9  10 11  12
constexpr CodeRow kLinear             {G14, Z, Z, G13, Z,   Z,   G10, Z,   G11, Z, Z, A1, A2};
constexpr CodeRow kAngularTwoLines    {G13, Z, Z, G15, G10, G14, G16, V,   G11, Z, Z, A1, A2};
constexpr CodeRow kDiameter           {Z,   Z, Z, Z,   Z,   Z,   Z,   C,   G11, Z, Z, Z,  Z};
constexpr CodeRow kRadius             {Z,   Z, Z, Z,   Z,   Z,   Z,   G10, G11, Z, Z, Z,  Z};
constexpr CodeRow kAngularThreePoints {G15, Z, Z, G15, G13, G14, G10, V,   G11, Z, Z, A1, A2};
constexpr CodeRow kOrdinate           {G13, Z, Z, G10, Z,   Z,   G11, Z,   G11, Z, Z, Z,  Z};
// clang-format on

// The row of a dimension type, null for a type that is not in the table.
const CodeRow* code_row(std::int32_t type) {
    switch (type & ~kTypeFlag32) {
        case 0:
        case 1:
        case 128:
        case 129: return &kLinear;
        case 2:
        case 130: return &kAngularTwoLines;
        case 3:
        case 131: return &kDiameter;
        case 4:
        case 132: return &kRadius;
        case 5:
        case 133: return &kAngularThreePoints;
        case 6:
        case 70:
        case 134:
        case 198: return &kOrdinate;
        default: return nullptr;
    }
}

bool angular_type(std::int32_t type) {
    const CodeRow* row = code_row(type);
    return row == &kAngularTwoLines || row == &kAngularThreePoints;
}

Vec3 slot(const EntityRecord& r, std::int32_t n) { return r.point_block != nullptr ? r.point_block[n] : Vec3{}; }

// The third point of a list of exactly four, else its first, else zero.
Vec3 arrowhead_point(std::int32_t count, const Vec3* points) {
    if (points == nullptr || count < 1) return Vec3{};
    return count == 4 ? points[2] : points[0];
}

PlaneValue plane_through(Vec3 point, Vec3 normal) { return PlaneValue{point, normal}; }

bool is_plane(ObjectRef ref) { return object_type(ref) == ModelType::PLANE; }

Vec3 point_of(const EntityRecord& r, Source source);

// Where the saved planes of the two surfaces and the dimension's plane meet;
// false when one of them is no PLANE with a saved value.
bool saved_planes_vertex(const EntityRecord& r, Vec3* out, bool* met) {
    ObjectRef refs[3] = {r.surface_1, r.surface_2, r.dimension_plane};
    PlaneValue planes[3];
    for (int i = 0; i < 3; ++i) {
        if (!is_plane(refs[i]) || get_saved_plane(&refs[i], &planes[i]) != 1) return false;
    }
    std::int32_t found = 0;
    const Vec3 v = three_plane_intersection(planes[0], planes[1], planes[2], &found);
    *met = found == 1;
    *out = *met ? v : Vec3{};
    return true;
}

// Where the line through the leg points of codes 0 and 5 meets the line
// through those of codes 3 and 4, within the plane the two lines span.
bool leg_lines_vertex(const EntityRecord& r, Vec3* out) {
    const CodeRow& row = *code_row(r.dimension().dimension_type);
    const Vec3 p3 = point_of(r, row[3]);
    const Vec3 p4 = point_of(r, row[4]);
    const Vec3 p0 = point_of(r, row[0]);
    const Vec3 p5 = point_of(r, row[5]);
    const Vec3 d1 = vec_normalize(vec_sub(p0, p5));
    const Vec3 d2 = vec_normalize(vec_sub(p3, p4));
    const PlaneValue a = plane_through(p5, vec_normalize(vec_cross(d1, d2)));
    const PlaneValue b = plane_through(p5, vec_cross(d1, a.direction));
    const PlaneValue c = plane_through(p4, vec_cross(d2, a.direction));
    std::int32_t found = 0;
    const Vec3 v = three_plane_intersection(b, c, a, &found);
    *out = found == 1 ? v : Vec3{};
    return found == 1;
}

bool vertex_of(const EntityRecord& r, Vec3* out) {
    bool met = false;
    if (saved_planes_vertex(r, out, &met)) return met;
    return leg_lines_vertex(r, out);
}

Vec3 point_of(const EntityRecord& r, Source source) {
    switch (source) {
        case Source::ZERO: return Vec3{};
        case Source::G10: return slot(r, 0);
        case Source::G11: return slot(r, 1);
        case Source::G13: return slot(r, 3);
        case Source::G14: return slot(r, 4);
        case Source::G15: return slot(r, 5);
        case Source::G16: return slot(r, 6);
        case Source::CENTRE: return midpoint(slot(r, 0), slot(r, 5));
        case Source::ARROW_1: return arrowhead_point(r.point_lists.point_count_1, r.point_lists.points_1);
        case Source::ARROW_2: return arrowhead_point(r.point_lists.point_count_2, r.point_lists.points_2);
        case Source::VERTEX: {
            Vec3 v{};
            vertex_of(r, &v);
            return v;
        }
    }
    return Vec3{};
}

}  // namespace

Vec3 get_dimension_point(std::int32_t index, DimensionPointCode code) {
    if (entity_index_ok(kPointSite, index) == 0) return Vec3{};
    const EntityRecord& r = *entity_record(index);
    const CodeRow* row = code_row(r.dimension().dimension_type);
    if (row == nullptr || code < 0 || code >= static_cast<DimensionPointCode>(row->size())) return Vec3{};
    return point_of(r, (*row)[static_cast<std::size_t>(code)]);
}

bool dimension_vertex(std::int32_t index, Vec3* out) {
    *out = Vec3{};
    if (entity_index_ok(kPointSite, index) == 0) return false;
    const EntityRecord& r = *entity_record(index);
    if (!angular_type(r.dimension().dimension_type)) return false;
    return vertex_of(r, out);
}

}  // namespace kv
