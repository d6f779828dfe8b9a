// Coordinate transformation (ads_trans). The object system follows the
// arbitrary-axis rule of the drawing format: below 1/64 in both x and y the
// normal counts as near the world Z axis and the world Y axis is used to
// build the object X axis.
#include "host/units/coordinates.h"

#include "ads_entities.h"
#include "ads_units.h"
#include "host/api/api_edge.h"
#include "host/sysvars/sysvar_table.h"

#include <cmath>

namespace host {
namespace {

Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

std::optional<Vec> unit(const Vec& v) {
    double len = std::sqrt(dot(v, v));
    if (!(len > 1e-300) || !std::isfinite(len)) return std::nullopt;
    return Vec{v[0] / len, v[1] / len, v[2] / len};
}

// A right-handed orthonormal frame from an X direction and a direction in
// the XY plane; the world frame when they are degenerate.
Frame frame_from(const Vec& origin, const Vec& xdir, const Vec& ydir) {
    Frame f;
    f.origin = origin;
    auto x = unit(xdir);
    auto z = x ? unit(cross(*x, ydir)) : std::nullopt;
    if (!x || !z) return f;
    f.x = *x;
    f.z = *z;
    f.y = cross(f.z, f.x);
    return f;
}

std::optional<Vec> entity_normal(const ads_name ent) {
    resbuf* list = ads_entget(ent);
    if (list == nullptr) return std::nullopt;
    Vec n{0, 0, 1};
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
        if (rb->restype == 210) n = {rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]};
    }
    ads_relrb(list);
    return n;
}

}  // namespace

Frame world_frame() { return Frame{}; }

Frame ucs_frame() {
    return frame_from(sysvar_point("UCSORG"), sysvar_point("UCSXDIR"), sysvar_point("UCSYDIR"));
}

Frame display_frame() {
    // VIEWDIR and TARGET are kept in UCS coordinates.
    Frame ucs = ucs_frame();
    Vec dir = to_world(ucs, sysvar_point("VIEWDIR"), true);
    Vec target = to_world(ucs, sysvar_point("TARGET"), false);
    auto f = object_frame(dir);
    Frame out = f ? *f : Frame{};
    out.origin = target;
    return out;
}

std::optional<Frame> object_frame(const Vec& normal) {
    auto n = unit(normal);
    if (!n) return std::nullopt;
    constexpr double kLimit = 1.0 / 64.0;
    Vec ax = (std::fabs((*n)[0]) < kLimit && std::fabs((*n)[1]) < kLimit) ? cross(Vec{0, 1, 0}, *n)
                                                                            : cross(Vec{0, 0, 1}, *n);
    Frame f;
    f.x = *unit(ax);
    f.z = *n;
    f.y = cross(f.z, f.x);
    return f;
}

Vec to_world(const Frame& f, const Vec& p, bool displacement) {
    Vec out = displacement ? Vec{0, 0, 0} : f.origin;
    for (int i = 0; i < 3; ++i) out[i] += p[0] * f.x[i] + p[1] * f.y[i] + p[2] * f.z[i];
    return out;
}

Vec from_world(const Frame& f, const Vec& p, bool displacement) {
    Vec d = p;
    if (!displacement) {
        for (int i = 0; i < 3; ++i) d[i] -= f.origin[i];
    }
    return {dot(d, f.x), dot(d, f.y), dot(d, f.z)};
}

std::optional<Frame> frame_of(const resbuf* code) {
    if (code == nullptr) return std::nullopt;
    switch (code->restype) {
        case RTSHORT:
            switch (code->resval.rint) {
                case 0: return world_frame();
                case 1: return ucs_frame();
                case 2: return display_frame();
                default: return std::nullopt;
            }
        case RTENAME: {
            auto n = entity_normal(code->resval.rlname);
            return n ? object_frame(*n) : std::nullopt;
        }
        case RT3DPOINT: return object_frame({code->resval.rpoint[0], code->resval.rpoint[1], code->resval.rpoint[2]});
        default: return std::nullopt;
    }
}

}  // namespace host

static int trans_body(const ads_point pt, const resbuf* from, const resbuf* to, int disp, ads_point result) {
    if (pt == nullptr || result == nullptr) return RTERROR;
    auto f = host::frame_of(from);
    auto t = host::frame_of(to);
    if (!f || !t) return RTERROR;
    bool d = disp != 0;
    host::Vec w = host::to_world(*f, {pt[0], pt[1], pt[2]}, d);
    host::Vec r = host::from_world(*t, w, d);
    result[0] = r[0];
    result[1] = r[1];
    result[2] = r[2];
    return RTNORM;
}
int ads_trans(const ads_point pt, const resbuf* from, const resbuf* to, int disp, ads_point result) {
    return host::at_api_edge(trans_body, pt, from, to, disp, result);
}
