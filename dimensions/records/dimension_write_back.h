// The dimension pass of the final write: the number of dimensions written.
#pragma once

namespace kv {

int write_back_changed_dimensions();

}  // namespace kv
