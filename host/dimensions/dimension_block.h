// The picture of a dimension as the entities of its anonymous block: lines,
// arrowheads (SOLID, or an INSERT of the named arrow block), the text (TEXT
// in release 12 drawings, MTEXT later) and the DEFPOINTS points.
#pragma once

#include "host/dimensions/dimension_variables.h"
#include "host/dxf/tags.h"
#include "host/geom/vec3.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// One entity of a dimension's picture as drawn, before it is written as a
// group list: what the groups will say, in numbers.
struct PictureShape {
    enum class Kind : std::uint8_t { Line, Solid, Insert, Text, MText, Arc, Point };
    Kind kind = Kind::Line;
    int colour = 256;  // group 62 when 0-255, none otherwise
    // By kind: a line's ends; a solid's four corners; an insert's point; a
    // text's point (TEXT) or point and direction (MTEXT); an arc's centre;
    // a point.
    std::array<Vec3, 4> points{};
    // By kind: an insert's scale and rotation (degrees); a text's height
    // and rotation (degrees, TEXT); an arc's radius, start and end angles.
    std::array<double, 3> values{};
    std::string text;  // an insert's block, a text's value
};

// The entity type of a shape ("LINE", ...).
std::string_view shape_type(PictureShape::Kind kind);
// A shape's group list: "0 TYPE" first, layer 8, no handle.
dxf::TagList shape_groups(const PictureShape& shape);

// A dimension's picture as its shapes.
struct DimensionShapes {
    std::vector<PictureShape> shapes;
    std::optional<double> measurement;  // group 42; none for degenerate dimensions
    std::optional<Vec3> text_point;     // the middle of the text, group 11
    // Every point is in the dimension's object system (from its group 210).
};

struct DimensionPicture {
    std::vector<dxf::TagList> entities;  // "0 TYPE" first, layer 8, no handle
    std::optional<double> measurement;   // group 42; none for degenerate dimensions
    std::optional<Vec3> text_point;      // the middle of the text, group 11
    // Every point is in the dimension's object system (from its group 210).
};

// Draws a dimension from its group list. Types the renderer does not draw
// yet and dimensions whose definition points coincide give only the
// DEFPOINTS points; no coordinate is ever NaN.
DimensionShapes draw_dimension(const dxf::TagList& dim, const DimensionVariables& vars, bool r12);
// The same with every shape written as its group list.
DimensionPicture render_dimension(const dxf::TagList& dim, const DimensionVariables& vars, bool r12);

}  // namespace host
