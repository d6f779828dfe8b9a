// The world-to-screen mapping used by the screen and slides.
#include "host/screen/view_geometry.h"

#include <algorithm>

namespace host {

ViewTransform::ViewTransform(const Vec3& centre_wcs, double view_height, const Vec3& direction, double width,
                             double height)
    : dcs_(ocs_frame(direction)), width_(width), height_(height) {
    const Vec3 c = dcs_.to_local(centre_wcs);
    cx_ = c.x;
    cy_ = c.y;
    scale_ = view_height > 0.0 && height > 0.0 ? height / view_height : 1.0;
}

}  // namespace host
