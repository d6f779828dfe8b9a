// Chains of connected objects: following an object's first members down to
// where the chain ends (for a plane offset from a plane offset from a
// reference plane: the planes and the value items that place them), where
// the chains of two objects meet, and re-rooting a chain so that a plane
// hangs off another plane through a given value item.
#pragma once

#include <cstdint>

#include "model/refs/object_ref.h"

namespace kv {

// Results are counted arrays (elements 1..count) that the caller releases
// with free_ref_array; the two walks start a new array (*out null on entry),
// the meetings append to the caller's array and answer its count.

// The member-2 references met along the member-1 chain, nearest first; 0 and
// no array when the chain comes back on itself or runs past 200 steps.
std::int32_t chain_of_first_members(ObjectRef object, ObjectRef** out);
// The objects of the member-1 chain, from the object to the end of the
// chain; 0 and no array after a user break.
std::int32_t chain_of_first_members_short(ObjectRef object, ObjectRef** out);

// The member-2 chains of a and b joined at their first common element (the
// common one left out); *index tells where b's part starts.
std::int32_t chain_meeting_point(ObjectRef a, ObjectRef b, std::int32_t* index, ObjectRef** out, std::int32_t* count);
// The same over the object chains.
std::int32_t chain_meeting_object(ObjectRef a, ObjectRef b, std::int32_t* index, ObjectRef** out, std::int32_t* count);

// 1 when the value item places a plane of p's or q's chain and the chain was
// re-rooted; 0 and nothing changed otherwise.
int reattach_plane_by_value(ObjectRef value, ObjectRef p, ObjectRef q);
int reattach_chain_at_value(ObjectRef p, ObjectRef q, ObjectRef value);
// Makes p offset from q by the value item (re-measured from their current
// planes) and reverses the chain between p and the plane the item placed.
void reroot_offset_chain(ObjectRef value, ObjectRef p, ObjectRef q);
// items[1..n] and planes[1..plane_count] as the two walks gave them before
// anything changed.
void reverse_offset_chain(std::int32_t n, const ObjectRef* items, std::int32_t plane_count, const ObjectRef* planes,
                          ObjectRef value);

}  // namespace kv
