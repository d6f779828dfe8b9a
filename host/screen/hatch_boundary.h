// A HATCH's boundary paths read from its groups: each path a closed ring
// of points in the hatch's own coordinate system (arcs, ellipses and
// splines sampled), and whether the hatch is a solid fill.
#pragma once

#include "host/dxf/tags.h"
#include "host/screen/view_geometry.h"

#include <vector>

namespace host {

// One family of parallel pattern lines, as the hatch stores it (already
// turned and scaled): lines through base + k * offset along angle, dashed
// by the lengths given (positive a dash, negative a gap, zero a dot).
struct PatternLine {
    double angle = 0;  // radians
    Vec3 base;
    Vec3 offset;
    std::vector<double> dashes;
};

struct HatchBoundary {
    bool solid = false;
    std::vector<std::vector<Vec3>> rings;  // OCS, z = the hatch's elevation
    std::vector<PatternLine> pattern;
};

HatchBoundary hatch_boundary(const dxf::TagList& tags);

// The pattern's strokes inside the boundary (even-odd: islands stay empty),
// in OCS. A family denser than a few thousand lines is left out, so a tiny
// pattern scale cannot flood the picture.
std::vector<std::pair<Vec3, Vec3>> pattern_strokes(const HatchBoundary& hatch);

}  // namespace host
