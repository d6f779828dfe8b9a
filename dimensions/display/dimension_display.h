// The on-screen display of dimensions as temporary vectors: a value item
// drawn by its kind (a dimension of the drawing from its current points and
// its own dimension variables, an item without a drawing entity from its
// model objects and the pick plane), with the sizes, colour, end marks and
// value text every kind shares, and the drawing of linear and ordinate
// values. Nothing is stored and nothing is written to the drawing.
#pragma once

#include <cstdint>
#include <string>

#include "dimensions/display/dimension_marks.h"
#include "foundation/geometry/axes.h"
#include "model/refs/object_ref.h"
#include "model/value_records.h"

namespace kv {

// What the display asks of the command layer. Until installed the load's
// points count as prepared and no line is highlighted.
struct DimensionDisplayServices {
    // 1 once the points of the current load have been prepared.
    int (*points_prepared)() = [] { return 1; };
    // The line the pick loop highlights; null when none.
    ObjectRef (*highlighted_line)() = [] { return ObjectRef{}; };
};
DimensionDisplayServices& dimension_display_services();

// The size every display size of an item without a drawing entity is made
// of; 1.0 at load, then the marker text size of each command's set-up.
double display_fallback_size();
void set_display_fallback_size(double size);
// The fallback size back to 1.0 (the services are the command layer's to
// put back).
void reset_dimension_display();

// The five display sizes of a dimension (or the fallback sizes for index 0,
// a bad index or a record without dimension variables).
struct DisplaySizes {
    double arrow_length = 0.0;
    double arrow_half_width = 0.0;
    double extension = 0.0;
    double origin_offset = 0.0;
    double dot_radius = 0.0;
};
DisplaySizes display_sizes(std::int32_t index);

// The small and the full text height of the value texts of a dimension.
struct TextHeights {
    double small = 0.0;
    double full = 0.0;
};
TextHeights display_text_heights(std::int32_t index);

// Mode 1 the highlight colour, any other the rubber-band colour.
void set_display_colour(std::int32_t mode);

// Kind 1 an arrow head with its tip at `point` and its base `length` along
// `direction` (`half_width` to each side along `side`); any other kind a dot
// of eight points at `radius`.
void draw_end_mark(std::int32_t kind, Vec3 point, Vec3 direction, Vec3 side, double length, double half_width,
                   double radius);

// The value in the units of the dimension (index 0: none) and in the format
// of its kind, in parentheses when defined, centred on the position.
void draw_value_text(std::int32_t index, int defined, Vec3 position, const ValueRecord& value);
// The text draw_value_text shows; empty for a kind without a format.
std::string display_value_text(std::int32_t index, int defined, const ValueRecord& value);

// The value item at the pick, by its kind; mode 1 in the highlight colour.
void draw_dimension_value(std::int32_t mode, PlaneValue pick, ObjectRef item);

void draw_linear_value(std::int32_t mode, ObjectRef item, PlaneValue pick);
void draw_linear_dimension(std::int32_t mode, ObjectRef item, std::int32_t index);
void draw_ordinate_dimension(std::int32_t mode, ObjectRef item, std::int32_t index);
void draw_linear_value_item(std::int32_t mode, ObjectRef item, PlaneValue pick);
// The normal of the plane a linear value item without drawing entity is
// drawn in, from the pick normal and the item's counterpart plane.
Vec3 value_item_plane_normal(Vec3 pick_normal, const PlaneValue& plane);

}  // namespace kv
