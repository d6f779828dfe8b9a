// Equal-value links between the value items of dimensions: the walk along
// the links to the item a chain ends at, and the link that makes one
// dimension's item follow another's.
#pragma once

#include <cstdint>

#include "model/refs/object_ref.h"

namespace kv {

// The steps after which follow_equal_links stops in any case.
inline constexpr std::int32_t kEqualLinkSteps = 16;

// The last item reached from the item along its equal-value links (each
// step from an item to the master it is defined equal to): the item itself
// when it follows none or its serial is not positive, the start again when
// the links run round to it, the item reached after 16 steps when the chain
// is longer or runs round a cycle that does not hold the start.
ObjectRef follow_equal_links(ObjectRef item);

// Makes item a follow item b (a defined as equal to b under the caller's
// site id). 0, and nothing changed, when either is null, a already has a
// construction, or both already lead to the same item (b reached from a
// included). 1 when a now follows b.
int link_equal_dimensions(ObjectRef a, ObjectRef b, std::int32_t site);

}  // namespace kv
