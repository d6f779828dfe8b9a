// Result-buffer value kinds: ADS result types first, then DXF group codes
// (pointer groups are handed out as entity names, 64-bit integers as text).
#include "host/api/resbuf_kinds.h"

#include "ads_types.h"
#include "host/dxf/group_codes.h"

#include <array>

namespace host {

namespace {

// The kind of a DXF group code, 0 to 1071.
RbKind group_kind(int type) {
    if (dxf::is_point_code(type)) return RbKind::Point;
    if ((type >= 330 && type <= 369) || (type >= 390 && type <= 399)) return RbKind::Name;
    switch (dxf::value_kind(type)) {
        case dxf::ValueKind::Double: return RbKind::Real;
        case dxf::ValueKind::Int16:
        case dxf::ValueKind::Bool: return RbKind::Short;
        case dxf::ValueKind::Int32: return RbKind::Long;
        case dxf::ValueKind::Binary: return RbKind::Binary;
        default: return RbKind::String;  // strings, handles, 64-bit integers
    }
}

}  // namespace

namespace detail {

constinit std::array<RbKind, kLastGroupCode + 1> group_kinds{};
constinit bool group_kinds_ready = false;

RbKind rb_kind_of(int type) {
    if (type >= 0 && type <= kLastGroupCode) {
        if (!group_kinds_ready) {
            for (int c = 0; c <= kLastGroupCode; ++c) group_kinds[static_cast<std::size_t>(c)] = group_kind(c);
            group_kinds_ready = true;
        }
        return group_kinds[static_cast<std::size_t>(type)];
    }
    switch (type) {
        case RTSTR:
        case RTDXF0: return RbKind::String;
        case RTREAL:
        case RTANG:
        case RTORINT: return RbKind::Real;
        case RTPOINT:
        case RT3DPOINT: return RbKind::Point;
        case RTSHORT: return RbKind::Short;
        case RTLONG: return RbKind::Long;
        case RTENAME:
        case RTPICKS: return RbKind::Name;
        case RTLB:
        case RTLE:
        case RTDOTE:
        case RTNIL:
        case RTT:
        case RTVOID:
        case RTNONE: return RbKind::None;
        default: break;
    }
    if (type == -1 || type == -2) return RbKind::Name;
    if (type == -3) return RbKind::None;
    if (type == -4) return RbKind::String;
    return RbKind::None;
}

}  // namespace detail

}  // namespace host
