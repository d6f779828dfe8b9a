// The overlay of the pick loop: changed and highlighted entities redrawn
// highlighted, dimension outlines, centre marks, silhouettes, the pick
// marker with its candidate counter and, at the diagnostic levels, object
// numbers, drawn on top of the drawing as temporary vectors, viewport by
// viewport, after every redraw the module makes.
#pragma once

#include <cstdint>

#include "model/entity_table.h"
#include "model/refs/object_ref.h"

namespace kv {

// The overlay in every recorded viewport; 0 when there is none to select.
int redraw_overlay_all();
// The overlay of the current viewport.
void draw_overlay();
// One entity record's part of the overlay.
void draw_entity_overlay(std::int32_t index);
// The outline of every dimension record in the geometry colour.
void draw_dimension_outlines();
// Highlight words of every record (kind 0) or of the records of one kind
// back to 0, the entities redrawn normally.
void clear_highlights(std::int32_t kind);
// The drawing redrawn unless the mode is 5.
void refresh_drawing(std::int32_t mode);
// At the diagnostic levels: the object's serial at its position.
void label_object(ObjectRef object);
// The object and the points that define it.
void label_object_and_points(ObjectRef object);

}  // namespace kv
