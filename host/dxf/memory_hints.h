// Hints to the system about large buffers the host fills at once (the text
// of a drawing, its tag list, the text of a save). Hints only: where the
// system takes none, nothing changes but the speed.
#pragma once

#include <cstddef>

namespace host::dxf {

// Asks for large pages under a buffer about to be written from start to
// end, so that filling it takes a few page faults instead of one for every
// few kilobytes. Small buffers are left alone.
void expect_filled(const void* data, std::size_t bytes);

}  // namespace host::dxf
