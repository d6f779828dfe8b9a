// Curves a value brings onto one another. A line that comes to lie along
// another line, or an arc or circle that comes onto another of the same
// centre and radius, is one edge drawn twice: the next load keeps only one
// of them, and the user's curve is gone. Such a value does not keep the
// part, as a construction that cannot be built does not; the limit search
// then stops short of it. Curves that lay on one another as loaded do not
// count.
#pragma once

#include <cstdint>

#include "foundation/geometry/arcs.h"
#include "foundation/geometry/axes.h"

namespace kv {

// The warning a value that brings two curves together records.
inline constexpr std::int32_t WARN_CURVES_COINCIDE = 34;

// A curve of the change list (`moved`, an entity index) that now lies on
// another curve (`other`) it did not lie on as loaded.
struct CoincidingCurves {
    std::int32_t moved = 0;
    std::int32_t other = 0;
};

// The first such pair after a regeneration, else both 0. The curves that
// stay are filed by their loaded geometry at the first call and kept from
// one value change to the next while the saved values of lines and arcs
// stand (entities added since are filed as they come), until
// `release_coinciding_curves`.
CoincidingCurves find_coinciding_curves();
// After the regeneration of a value: records the warning on the moved
// curve's object when a pair is found; 1 then, else 0.
int warn_of_coinciding_curves();
// Lets go of the curves filed, at the end of a command.
void release_coinciding_curves();

// Two lines that share more than an end: parallel within the angle
// tolerance, and a middle of one, or an end of one away from the other's
// ends, on the other within the length tolerance. Lines of no length share
// nothing (the part's own tests look after those).
bool lines_coincide(const LineValue& a, const LineValue& b);
// Two arcs or circles of one centre and radius (within the length
// tolerance) that share more than an end.
bool arcs_coincide(const ArcRecord& a, const ArcRecord& b);

}  // namespace kv
