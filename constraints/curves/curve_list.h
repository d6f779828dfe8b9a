// The curves the constraint steps walk: the loaded arcs and circles first,
// then the lines, construction lines and rays, each in entity-table order
// and each only when its two defining surfaces exist.
#pragma once

#include <cstdint>
#include <vector>

#include "model/refs/object_ref.h"

namespace kv {

struct CurveList {
    std::vector<ObjectRef> curves{ObjectRef{}};  // positions from 1; slot 0 unused
    // Positions of the first arc and of the first line; count + 1 when there
    // is none (both 0 while the list is empty).
    std::int32_t first_arc = 0;
    std::int32_t first_line = 0;

    std::int32_t count() const { return static_cast<std::int32_t>(curves.size()) - 1; }
    ObjectRef at(std::int32_t position) const { return curves[static_cast<std::size_t>(position)]; }
};

// Fills the list from the entity table (loop gate 3655 after every record;
// a break leaves what was gathered).
void collect_curves(CurveList& list);

}  // namespace kv
