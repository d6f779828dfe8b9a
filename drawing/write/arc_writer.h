// The arc, circle and ellipse writer: an ARC object's record put back into
// the ARC, CIRCLE or ELLIPSE entity it was read from; a vanished arc erased
// and a closed arc remade as a CIRCLE in the final write; new circles and
// arcs drawn for other steps.
#pragma once

#include <cstdint>

#include "foundation/geometry/arcs.h"
#include "model/refs/object_ref.h"

namespace kv {

// By the kind of the object's record: an ELLIPSE record goes to
// write_ellipse, every other to write_arc_or_circle. 1 when the entity's list
// was changed and handed back; erasing and remaking count as 0.
int write_arc(ObjectRef object);
int write_arc_or_circle(ObjectRef object);
int write_ellipse(ObjectRef object);

// A CIRCLE on the layer "MYLAYER" with the record's centre, radius and
// normal; nothing for a radius not above 0.
void make_circle_entity(const ArcRecord& record);

// An ARC through the record's start, middle and end, drawn by command and
// read into the model; its record index, 0 when nothing was drawn.
std::int32_t make_arc_entity(const ArcRecord& record);

}  // namespace kv
