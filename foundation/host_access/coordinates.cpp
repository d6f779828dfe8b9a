// Points and vectors across the host boundary, and ads_trans with the
// coordinate-system codes as short result buffers.
#include "foundation/host_access/coordinates.h"

#include "host/include/ads_units.h"

namespace kv {
namespace {

// A single zeroed buffer, so it has no successor; ads_trans reads a short as the code of a
// coordinate system.
resbuf system_code(int code) {
    resbuf rb{};
    rb.restype = RTSHORT;
    rb.resval.rint = static_cast<short>(code);
    return rb;
}

// An entity name in place of a code makes ads_trans use the coordinate system that belongs to that
// entity.
resbuf entity_system(const ads_name entity) {
    resbuf rb{};
    rb.restype = RTENAME;
    rb.resval.rlname[0] = entity[0];
    rb.resval.rlname[1] = entity[1];
    return rb;
}

// A displacement of 0 transforms a point, origin included; any other value turns a direction. A
// refusal gives nullopt, so each caller chooses its own fallback.
std::optional<Vec3> host_transform(Vec3 in, const resbuf& from, const resbuf& to, int displacement) {
    ads_point point;
    point_to_ads(in, point);
    ads_point result;
    if (ads_trans(point, &from, &to, displacement, result) != RTNORM) return std::nullopt;
    return point_from_ads(result);
}

Vec3 transform(Vec3 in, int from, int to, int displacement) {
    if (from == to) return in;
    // Here a refusal falls back to the input, so callers of trans_point and trans_vector cannot
    // tell it from an unchanged result. The entity conversions below pass the nullopt on.
    return host_transform(in, system_code(from), system_code(to), displacement).value_or(in);
}

}  // namespace

Vec3 point_from_ads(const ads_point p) { return Vec3{p[0], p[1], p[2]}; }
Vec3 vector_from_ads(const ads_point v) { return point_from_ads(v); }

void point_to_ads(Vec3 p, ads_point out) {
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}
void vector_to_ads(Vec3 v, ads_point out) { point_to_ads(v, out); }

Vec3 trans_point(Vec3 p, int from, int to) { return transform(p, from, to, 0); }
Vec3 trans_vector(Vec3 v, int from, int to) { return transform(v, from, to, 1); }

std::optional<Vec3> entity_point_to_world(const ads_name entity, Vec3 p) {
    return host_transform(p, entity_system(entity), system_code(kWcs), 0);
}

std::optional<Vec3> world_point_to_entity(const ads_name entity, Vec3 p) {
    return host_transform(p, system_code(kWcs), entity_system(entity), 0);
}

}  // namespace kv
