// Which member of a result buffer carries the value of each result type or
// DXF group code. Allocation, release, list building and the conversion of
// group lists all decide it here, so an item is never freed as the wrong kind.
#pragma once

#include <array>

namespace host {

enum class RbKind { None, String, Real, Point, Short, Long, Name, Binary };

namespace detail {

constexpr int kLastGroupCode = 1071;

// The kinds of the DXF group codes, worked out at the first question (both
// are zero, and so not ready, before anything runs): every group of every
// list read or released asks, so the answer is read in place.
extern constinit std::array<RbKind, kLastGroupCode + 1> group_kinds;
extern constinit bool group_kinds_ready;

// The kind of any type: fills the table of group codes when it is not ready.
RbKind rb_kind_of(int type);

}  // namespace detail

inline RbKind rb_kind(int type) {
    if (type >= 0 && type <= detail::kLastGroupCode && detail::group_kinds_ready)
        return detail::group_kinds[static_cast<std::size_t>(type)];
    return detail::rb_kind_of(type);
}

}  // namespace host
