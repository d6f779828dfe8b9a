// Change marking as the readers and completion steps use it: an entity to be
// written back, an object whose point lies slightly off its plane, and the
// question whether an object was marked during the current load. The mark
// itself (mark_object_changed) is kept by the model.
#pragma once

#include <cstdint>

#include "foundation/geometry/vectors.h"
#include "model/refs/object_ref.h"

namespace kv {

// Draws a dimension record as it was read: its text boxes, block lines,
// block arcs and arrowheads as temporary vectors in colour code -7.
void draw_dimension_text_boxes(std::int32_t index);

// What the overlay of changed objects asks. Until the command layer installs
// its answer no object counts as highlighted by the pick loop; a dimension's
// drawing defaults to the real one above, which tests replace.
struct ChangeOverlayServices {
    // 1 when the object is one of the three the pick loop highlights.
    int (*is_pick_highlight)(ObjectRef object) = [](ObjectRef) { return 0; };
    // The text boxes of a dimension record, as temporary vectors.
    void (*draw_dimension_text_boxes)(std::int32_t index) = kv::draw_dimension_text_boxes;
};
ChangeOverlayServices& change_overlay_services();

// 0 before the first mark of the load, whatever the registry flags say;
// otherwise 1 when the object is change-marked.
int object_was_change_marked(ObjectRef object);

// Sets the record's write-back flag when flag > 0 and the index is valid.
void mark_entity_for_write_back(std::int32_t flag, std::int32_t index);

// Marks the object when the site is positive, the plane is a PLANE, the
// object is not marked yet and the point lies off the plane by more than
// LO_LENGTH_TOL and at most UP_LENGTH_TOL: close enough to belong to the
// plane, too far to be left as drawn.
void mark_if_point_off_plane(std::int32_t site, ObjectRef plane, Vec3 point, ObjectRef object);

// The same test for a POINT object at its current position.
void mark_point_plane_change(std::int32_t site, ObjectRef plane, ObjectRef point, ObjectRef object);

// The overlay of changed objects: the main object of every record that is
// change-marked, not edited by the current change and not a POINT, drawn as
// temporary vectors (a line, an arc, a spline's polygon, a dimension's text
// boxes) in the highlight colour when the pick loop highlights it, else a
// centre line in the part-origin colour and anything else in the geometry
// colour. Nothing before the first mark of the load; a user break ends the
// walk.
void draw_changed_objects();

}  // namespace kv
