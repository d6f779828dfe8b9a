// The picture of a dimension as the entities of its anonymous block: lines,
// arrowheads (SOLID, or an INSERT of the named arrow block), the text (TEXT
// in release 12 drawings, MTEXT later) and the DEFPOINTS points.
#pragma once

#include "host/dimensions/dimension_variables.h"
#include "host/dxf/tags.h"
#include "host/geom/vec3.h"

#include <optional>
#include <vector>

namespace host {

struct DimensionPicture {
    std::vector<dxf::TagList> entities;  // "0 TYPE" first, layer 8, no handle
    std::optional<double> measurement;   // group 42; none for degenerate dimensions
    std::optional<Vec3> text_point;      // the middle of the text, group 11
    // Every point is in the dimension's object system (from its group 210).
};

// Draws a dimension from its group list. Types the renderer does not draw
// yet and dimensions whose definition points coincide give only the
// DEFPOINTS points; no coordinate is ever NaN.
DimensionPicture render_dimension(const dxf::TagList& dim, const DimensionVariables& vars, bool r12);

}  // namespace host
