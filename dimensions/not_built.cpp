// The dimension layer's steps that are declared but not built yet: each does
// what the load and the write-back need of a step that is absent (nothing, or
// 0). The commit that builds a step deletes its line here; a line left behind
// defines the function twice and is caught by the layer check
// (tools/check_not_built.sh), since a static library may keep the stub
// without a word.
#include "dimensions/alignment/linear_alignment.h"
#include "dimensions/angular/vertex_angles.h"
#include "dimensions/display/dimension_display.h"
#include "dimensions/load/dimension_load_steps.h"
#include "dimensions/records/dimension_parameters.h"
#include "dimensions/records/dimension_write_back.h"
#include "dimensions/tolerances/tolerance_frames.h"
#include "dimensions/write/angular_points.h"
#include "dimensions/write/dimension_writer.h"

namespace kv {

// clang-format off
// dimensions/alignment/linear_alignment.h
void align_linear_dimensions() {}  // alignment of linear dimensions
// dimensions/angular/vertex_angles.h
void relate_angles_at_vertex(ObjectRef, ObjectRef, ObjectRef) {}  // the angle items around a vertex
// dimensions/display/dimension_display.h
void draw_dimension_outline(std::int32_t) {}  // the dimension display
void draw_centre_mark(std::int32_t) {}  // the dimension display
void draw_dimension_value(std::int32_t, PlaneValue, ObjectRef) {}  // the dimension display
// dimensions/load/dimension_load_steps.h
void reset_dimension_directions() {}              // the dimension steps of the load
void tie_planes_to_local_origins() {}             // the dimension steps of the load
std::int32_t clone_all_dimensions() { return 0; }  // the dimension steps of the load
void reset_planes() {}                            // the dimension steps of the load
void set_dimensions_not_to_dim() {}               // the dimension steps of the load
void finish_dimension_load() {}                   // the dimension steps of the load
// dimensions/records/dimension_parameters.h
void compute_dimension_parameters(std::int32_t) {}  // dimension parameters from release-12 geometry
// dimensions/records/dimension_write_back.h
int write_back_changed_dimensions() { return 0; }  // the dimension record services' write-back entry
// dimensions/tolerances/tolerance_frames.h
void load_tolerance_entity(const ads_name, const resbuf*, std::int32_t) {}  // tolerance frames: the reader
int write_back_tolerance(std::int32_t) { return 0; }                        // tolerance frames: the writer
void write_back_changed_tolerances() {}                                     // tolerance frames: the final pass
std::int32_t count_tolerances() { return 0; }                               // tolerance frames tied to the model
// dimensions/write/angular_points.h
int rebuild_angular_dimension_points(std::int32_t, AngularPoints*) { return 0; }  // writing a dimension back
int read_dimension_points(std::int32_t, std::array<Vec3, 7>*) { return 0; }       // writing a dimension back
// dimensions/write/dimension_writer.h
int write_dimension(std::int32_t) { return 0; }  // writing a dimension back
// clang-format on

}  // namespace kv
