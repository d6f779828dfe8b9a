// The arc, circle and ellipse reader: one ARC, CIRCLE or ELLIPSE entity's
// group list made into an ARC object whose record lies in world
// coordinates; a degenerate entity is marked for deletion instead.
#pragma once

#include <cstdint>

#include "host/include/ads_types.h"

namespace kv {

// Reads the entity at index (its record added, its kind set): the kind is
// left as it is when an ARC object was made, set to -1 when the entity is
// refused (off the UCS XY plane, a missing or unusable group) and to
// DELETE when its span, radius or axis is too small.
void load_arc(const ads_name entity, const resbuf* list, std::int32_t index);
void load_arc_or_circle(const ads_name entity, const resbuf* list, std::int32_t index);
void load_ellipse(const ads_name entity, const resbuf* list, std::int32_t index);

// The ARC objects made since the start of the load.
std::int32_t arc_count();
void reset_arc_count();

}  // namespace kv
