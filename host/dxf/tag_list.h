// Reading and editing a group list by group code: the first group with a
// code as text, number or point, whether a code is there, and setting or
// removing groups. Every typed read of an entity's or record's groups in
// the host goes through these.
#pragma once

#include "host/dxf/tags.h"
#include "host/geom/vec3.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace host::dxf {

const Tag* first_tag(const TagList& tags, int code);
bool has_tag(const TagList& tags, int code);
// The text of the first group with the code.
std::optional<std::string> first_value(const TagList& tags, int code);

// Numbers: the first group with the code whose text reads as one.
std::optional<double> first_real(const TagList& tags, int code);
double real_or(const TagList& tags, int code, double fallback = 0.0);
std::optional<std::int64_t> first_int(const TagList& tags, int code);
std::int64_t int_or(const TagList& tags, int code, std::int64_t fallback = 0);
// A point of groups code, code + 10, code + 20, each coordinate read on its
// own (a missing one takes the fallback's).
Vec3 point_or(const TagList& tags, int code, const Vec3& fallback = {});
// The extrusion direction (210), world +Z when absent.
Vec3 extrusion(const TagList& tags);
// How many groups the group at i spans before `end` (the list's end by
// default): a point's x takes its y and z along.
std::size_t unit_length(const TagList& tags, std::size_t i, std::size_t end = SIZE_MAX);

// Sets the first group with the code, or inserts one where the host writes
// it: colour (62) and linetype (6) right after the layer, anything else
// before the extended data.
void set_first_value(TagList& tags, int code, const std::string& value);
void remove_tags(TagList& tags, int code);

}  // namespace host::dxf
