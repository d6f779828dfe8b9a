// Which member of a result buffer carries the value of each result type or
// DXF group code. Allocation, release, list building and the conversion of
// group lists all decide it here, so an item is never freed as the wrong kind.
#pragma once

namespace host {

enum class RbKind { None, String, Real, Point, Short, Long, Name, Binary };

RbKind rb_kind(int type);

}  // namespace host
