// Rounded corners recognised: the arc follows its lines and radius. The
// number found.
#pragma once

#include <cstdint>

#include "constraints/curves/curve_list.h"

namespace kv {

// How the recogniser looks for a line or an arc touching a candidate
// anywhere in the model: through the objects' boxes (the load's way), or by
// walking every one (what the boxes stand in for).
enum class FilletWalk { Indexed, Full };

std::int32_t recognize_fillet(const CurveList& curves, FilletWalk walk = FilletWalk::Indexed);

}  // namespace kv
