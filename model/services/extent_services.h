// Services of the model's extents unit, which is not built yet: the
// prefilter that a registry reset switches off, and the frames of the part
// origin that a load sets. The model installs them from
// install_model_services when the unit lands; until then nothing is kept.
#pragma once

#include "foundation/geometry/axes.h"

namespace kv {

struct ExtentServices {
    // Switches the prefilter off and zeroes its counters.
    void (*reset_extent_prefilter)() = [] {};
    // The frames of the part origin (axis a, axis b, UCS XY plane).
    void (*set_extent_frames)(const Axis& a, const Axis& b, const PlaneValue& plane) = [](const Axis&, const Axis&,
                                                                                          const PlaneValue&) {};
};
ExtentServices& extent_services();

}  // namespace kv
