// The model's cylinders by the direction of their axis, gathered once for a
// pass over every line: a line finds the cylinders it may run along without
// evaluating every cylinder again.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/geometry/axes.h"
#include "foundation/geometry/cylinders.h"
#include "model/point_grid.h"
#include "model/refs/object_ref.h"

namespace kv {

class CylinderAxisIndex {
public:
    // Every CYLINDER object of the registry, evaluated, in registry order.
    void build();
    // The first cylinder in registry order that the line runs along at its
    // radius (axes_at_distance), with its record; a null reference when
    // there is none or the user broke off.
    ObjectRef first_along(const LineValue& line, CylinderRecord* record) const;

private:
    struct Entry {
        ObjectRef ref;
        CylinderRecord record;
    };
    std::vector<Entry> cylinders_;
    // The unit axis of each cylinder, by its place in cylinders_.
    PointGrid directions_;
    double cell_ = 0.0;
};

}  // namespace kv
