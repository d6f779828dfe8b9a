// The geometry completion of a load: every loaded line gets a side plane that
// holds it and stands on the UCS XY plane and a cap plane across each end,
// its end POINTs become the meeting points of those planes; centre marks get
// the planes of their lines; arcs get their cylinders and planes; lines along
// a cylinder's side are tied to it. Planes are shared wherever they coincide.
#pragma once

#include <cstdint>

#include "foundation/geometry/cylinders.h"
#include "model/refs/object_ref.h"

namespace kv {

// The load step "Constrain all geometry"; each pass behind a break gate.
void complete_geometry();

// Side and cap planes of every centre mark, line, ray and construction line
// (centre lines first, so that later lines snap to their normals); the
// number of lines, rays and construction lines handled.
std::int32_t add_surfaces_to_lines();

// Trades the UCS XY plane of a side line of a cylinder for that cylinder.
void associate_line_to_cylinders(ObjectRef line);
// Ties a side line to the cylinder it runs along (the test passed).
void attach_line_to_cylinder(ObjectRef line, ObjectRef cylinder, const CylinderRecord& record);

// The two surfaces that define a LINE, ARC or CYLINDER (both null first);
// 1 when both were found.
int get_defining_surfaces(ObjectRef object, ObjectRef* a, ObjectRef* b);

// Stores the two surfaces in the object's construction (LINE, ARC) and in
// the entity record that holds the object.
void set_defining_surfaces(ObjectRef object, ObjectRef a, ObjectRef b);

}  // namespace kv
