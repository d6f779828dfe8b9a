// Hints to the system about large buffers the host fills at once (the text
// of a drawing, its tag list, the text of a save). Hints only: where the
// system takes none, nothing changes but the speed.
#pragma once

#include <cstddef>

namespace host::dxf {

// Asks for large pages under a buffer about to be written from start to
// end, so that filling it takes a few page faults instead of one for every
// few kilobytes. Buffers under a large page are left alone.
void expect_filled(const void* data, std::size_t bytes);

// The same for the many small allocations made while it lives (the groups
// of a drawing being read, their texts): the free memory the allocator
// hands them out of is made about `bytes` large at once, given large pages,
// and kept while it lives. Afterwards the allocator grows and shrinks its
// heap in its usual steps again.
class SmallAllocationReserve {
public:
    explicit SmallAllocationReserve(std::size_t bytes);
    ~SmallAllocationReserve();
    SmallAllocationReserve(const SmallAllocationReserve&) = delete;
    SmallAllocationReserve& operator=(const SmallAllocationReserve&) = delete;

private:
    bool raised_ = false;
};

}  // namespace host::dxf
