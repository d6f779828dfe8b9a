// Storage of the geometry tolerances.
#include "foundation/geometry/geometry_tolerances.h"

namespace kv {

GeometryTolerances& geometry_tolerances() {
    static GeometryTolerances state;
    return state;
}

void reset_geometry_tolerances() { geometry_tolerances() = GeometryTolerances{}; }

}  // namespace kv
