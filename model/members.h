// Member accessors and the relation helpers that know, by construction code,
// where a line keeps its defining points and bounding surfaces, which planes
// define it and which value item sizes one of its ends.
#pragma once

#include <cstdint>

#include "model/refs/object_ref.h"

namespace kv {

// Construction codes whose member layout these helpers know.
inline constexpr std::int32_t LINE_POINT_TWO_PLANES = -2147;
inline constexpr std::int32_t LINE_TWO_PLANES = -2146;
inline constexpr std::int32_t LINE_TWO_POINTS = -2098;

ObjectRef get_member(std::int32_t n, ObjectRef ref);
int set_member_of(std::int32_t n, ObjectRef ref, ObjectRef member);
// Stores after the last member; answers -1 (the absent member count) for an
// absent object.
int set_member_after_last(ObjectRef ref, ObjectRef member);
void truncate_members(ObjectRef ref);

int line_defining_members(ObjectRef line, ObjectRef* a, ObjectRef* b);
int get_end_members(ObjectRef ref, ObjectRef* e1, ObjectRef* e2);
void set_end_members(ObjectRef ref, ObjectRef e1, ObjectRef e2);
ObjectRef line_end_plane(std::int32_t which, ObjectRef line);
int line_member_planes(ObjectRef line, ObjectRef* p1, ObjectRef* p2);
ObjectRef end_dimension_object(ObjectRef ref);

}  // namespace kv
