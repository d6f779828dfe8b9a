// Alignment of linear dimensions.
#pragma once

namespace kv {

void align_linear_dimensions();

}  // namespace kv
