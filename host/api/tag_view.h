// A group list seen through pointers to its groups, and the reads that serve
// a list and such a view alike.
#pragma once

#include "host/dxf/group_codes.h"
#include "host/dxf/tags.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

// A list with groups put in, made without copying one.
using TagView = std::vector<const dxf::Tag*>;

// The group at i of a list or of a view of one.
inline const dxf::Tag& group_at(const dxf::TagList& tags, std::size_t i) { return tags[i]; }
inline const dxf::Tag& group_at(const TagView& tags, std::size_t i) { return *tags[i]; }

// dxf::unit_length over a list or a view: a point's groups (x, then y and z
// at ten and twenty above its code) are one unit, within [i, end).
template <typename List>
std::size_t unit_length_in(const List& tags, std::size_t i, std::size_t end = SIZE_MAX) {
    end = std::min(end, tags.size());
    const int code = group_at(tags, i).code;
    std::size_t n = 1;
    if (dxf::is_point_code(code)) {
        if (i + n < end && group_at(tags, i + n).code == code + 10) ++n;
        if (i + n < end && group_at(tags, i + n).code == code + 20) ++n;
    }
    return n;
}

}  // namespace host
