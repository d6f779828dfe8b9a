// A HATCH's boundary paths read from its groups: each path a closed ring
// of points in the hatch's own coordinate system (arcs, ellipses and
// splines sampled), and whether the hatch is a solid fill.
#pragma once

#include "host/dxf/tags.h"
#include "host/screen/view_geometry.h"

#include <vector>

namespace host {

struct HatchBoundary {
    bool solid = false;
    std::vector<std::vector<Vec3>> rings;   // OCS, z = the hatch's elevation
};

HatchBoundary hatch_boundary(const dxf::TagList& tags);

}  // namespace host
