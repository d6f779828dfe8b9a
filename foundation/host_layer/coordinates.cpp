// Points and vectors across the host boundary, and ads_trans with the
// coordinate-system codes as short result buffers.
#include "foundation/host_layer/coordinates.h"

#include "host/include/ads_units.h"

namespace kv {
namespace {

// Converts between Vec3 and the host's point arrays and carries points and vectors from one
// coordinate system to another through ads_trans. Both public conversions end in transform, which
// skips the host call for equal systems and gives back the input unchanged when ads_trans fails.
Vec3 transform(Vec3 in, int from, int to, int displacement) {
    if (from == to) return in;
    resbuf from_code{};
    from_code.restype = RTSHORT;
    from_code.resval.rint = static_cast<short>(from);
    resbuf to_code{};
    to_code.restype = RTSHORT;
    to_code.resval.rint = static_cast<short>(to);
    ads_point point;
    point_to_ads(in, point);
    ads_point result;
    if (ads_trans(point, &from_code, &to_code, displacement, result) != RTNORM) return in;
    return point_from_ads(result);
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
// The displacement flag 1 leaves out the origin shift: with an origin at (10,0,0) and parallel
// axes, vector (1,0,0) stays (1,0,0) while point (1,0,0) becomes (11,0,0).
Vec3 trans_vector(Vec3 v, int from, int to) { return transform(v, from, to, 1); }

}  // namespace kv
