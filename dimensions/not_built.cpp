// The dimension layer's steps that are declared but not built yet: each does
// what the load and the write-back need of a step that is absent (nothing, or
// 0). The commit that builds a step deletes its line here; a line left behind
// defines the function twice and is caught by the layer check
// (tools/check_not_built.sh), since a static library may keep the stub
// without a word.
#include "dimensions/angular/vertex_angles.h"
#include "dimensions/display/dimension_display.h"

namespace kv {

// clang-format off
// dimensions/angular/vertex_angles.h
void relate_angles_at_vertex(ObjectRef, ObjectRef, ObjectRef) {}  // the angle items around a vertex
// dimensions/display/dimension_display.h
void draw_dimension_outline(std::int32_t) {}  // the dimension display
void draw_centre_mark(std::int32_t) {}  // the dimension display
void draw_dimension_value(std::int32_t, PlaneValue, ObjectRef) {}  // the dimension display
// clang-format on

}  // namespace kv
