// The arbitrary-axis rule and the UCS frame: the one place the host turns a
// normal or a pair of directions into axes.
#include "host/geom/frame.h"

namespace host {

Vec3 Vec3::unit() const {
    const double len = length();
    if (!(len > 1e-300) || !std::isfinite(len)) return {0, 0, 0};
    return {x / len, y / len, z / len};
}

Frame ocs_frame(const Vec3& normal) {
    const Vec3 n = normal.unit();
    if (n.length() == 0.0) return world_frame();
    constexpr double kLimit = 1.0 / 64.0;
    const Vec3 ax = (std::fabs(n.x) < kLimit && std::fabs(n.y) < kLimit) ? Vec3{0, 1, 0}.cross(n).unit()
                                                                         : Vec3{0, 0, 1}.cross(n).unit();
    return Frame{{0, 0, 0}, ax, n.cross(ax).unit(), n};
}

Frame ucs_frame(const Vec3& origin, const Vec3& x_dir, const Vec3& y_dir) {
    Frame f;
    f.origin = origin;
    const Vec3 x = x_dir.unit();
    const Vec3 z = x.cross(y_dir).unit();
    if (x.length() == 0.0 || z.length() == 0.0) return f;
    f.x_axis = x;
    f.z_axis = z;
    f.y_axis = z.cross(x);
    return f;
}

}  // namespace host
