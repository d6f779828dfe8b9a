// The line reader: one LINE, X_LINE or RAY_LINE entity's group list made
// into a LINE object of the model (a point and a direction), under the
// line-load mode the load sets around its passes.
#pragma once

#include <cstdint>

#include "foundation/geometry/vectors.h"
#include "host/include/ads_types.h"
#include "model/refs/object_ref.h"

namespace kv {

enum class LineLoadMode : std::int32_t {
    ALL_LINES = 0,
    AXIS_LINES = 1,    // only lines along a world axis
    OTHER_LINES = 2,   // only lines not along a world axis
    ORIGIN_LINES = 3,  // lines through the part origin are noted, none is kept
};

struct LineLoaderState {
    LineLoadMode mode = LineLoadMode::ALL_LINES;
    std::int32_t reset_pending = 0;
    std::int32_t open_mark = 0;
    ObjectRef open_mark_arc{};
};
LineLoaderState& line_loader_state();

// Reads the entity at index (its record added, its kind set): the kind is
// left as it is for a line read, and set to -1 for a line dropped by the
// mode, off the UCS XY plane, or with a missing or unusable group.
//
// The lines of a centre mark become one record of kind CEN MARK on the
// POINT at the centre, whose vertices are the mark's lines (near end, far
// end, entity name): a line whose midpoint is the centre of an arc or
// circle read before starts a mark and the next such line joins it; a line
// through the centre of the mark read just before, with one end at the
// length of the mark's first line from it (and, from the fourth line on,
// as long as the third), joins it too. A line that joins a mark is set to
// -1 like a refused one.
void load_line(const resbuf* list, std::int32_t index);
// No open centre mark carries over into the next load.
void reset_line_loader();
void reset_line_loader_state();

}  // namespace kv
