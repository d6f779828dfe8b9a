// The dimension layer's steps that are declared but not built yet: each does
// what the load and the write-back need of a step that is absent (nothing, or
// 0). The commit that builds a step deletes its line here; a line left behind
// defines the function twice and is caught by the layer check
// (tools/check_not_built.sh), since a static library may keep the stub
// without a word.
#include "dimensions/angular/vertex_angles.h"
#include "dimensions/records/dimension_parameters.h"
#include "dimensions/tolerances/tolerance_frames.h"

namespace kv {

// clang-format off
// dimensions/angular/vertex_angles.h
void relate_angles_at_vertex(ObjectRef, ObjectRef, ObjectRef) {}  // the angle items around a vertex
// dimensions/records/dimension_parameters.h
void compute_dimension_parameters(std::int32_t) {}  // dimension parameters from release-12 geometry
// dimensions/tolerances/tolerance_frames.h
void load_tolerance_entity(const ads_name, const resbuf*, std::int32_t) {}  // tolerance frames: the reader
int write_back_tolerance(std::int32_t) { return 0; }                        // tolerance frames: the writer
void write_back_changed_tolerances() {}                                     // tolerance frames: the final pass
std::int32_t count_tolerances() { return 0; }                               // tolerance frames tied to the model
// clang-format on

}  // namespace kv
