// Reading where a group sits in an entity's group list, for tests of the
// subclass layout the host writes.
#pragma once

#include "host/dxf/tags.h"

#include <string>

namespace kvtest {

// "code value" pairs of a list, separated by " | ", for readable failures.
inline std::string text_of(const host::dxf::TagList& tags) {
    std::string out;
    for (const auto& t : tags) out += (out.empty() ? "" : " | ") + std::to_string(t.code) + " " + t.value;
    return out;
}

// The subclass marker whose section holds the first group of the code;
// "-" when the code is missing, "" when it comes before any marker.
inline std::string section_of(const host::dxf::TagList& tags, int code) {
    std::string marker;
    for (const auto& t : tags) {
        if (t.code == 100) marker = t.value;
        if (t.code == code) return marker;
    }
    return "-";
}

}  // namespace kvtest
