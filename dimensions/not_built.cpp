// The dimension layer's steps that are declared but not built yet: each does
// what the load and the write-back need of a step that is absent (nothing, or
// 0). The commit that builds a step deletes its line here; a line left behind
// defines the function twice and is caught by the layer check
// (tools/check_not_built.sh), since a static library may keep the stub
// without a word.
#include "dimensions/alignment/linear_alignment.h"
#include "dimensions/angular/angular_dimensions.h"
#include "dimensions/linear/bottom_planes.h"
#include "dimensions/linear/linear_dimension_geometry.h"
#include "dimensions/linear/offset_chains.h"
#include "dimensions/load/dimension_load_steps.h"
#include "dimensions/ordinate/ordinate_dimension_geometry.h"
#include "dimensions/points/dimension_points_on_model.h"
#include "dimensions/radial/radial_dimensions.h"
#include "dimensions/records/dimension_parameters.h"
#include "dimensions/records/dimension_write_back.h"
#include "dimensions/tolerances/tolerance_frames.h"
#include "dimensions/write/dimension_writer.h"

namespace kv {

// clang-format off
// dimensions/alignment/linear_alignment.h
void align_linear_dimensions() {}  // alignment of linear dimensions
// dimensions/angular/angular_dimensions.h
void build_angular_dimension(std::int32_t) {}  // angular dimensions
// dimensions/linear/bottom_planes.h
std::int32_t add_bottom_planes_to_dimensions() { return 0; }  // bottom planes and extension lines
Vec3 extension_line_direction(std::int32_t) { return Vec3{}; }  // bottom planes and extension lines
Axis extension_line(int, std::int32_t) { return Axis{}; }       // bottom planes and extension lines
// dimensions/linear/linear_dimension_geometry.h
void measure_linear_dimension(std::int32_t) {}                               // linear dimension geometry
Vec3 linear_dimension_direction(std::int32_t) { return Vec3{}; }            // linear dimension geometry
PlaneValue extension_line_plane(std::int32_t, int) { return PlaneValue{}; }  // linear dimension geometry
std::int32_t load_linear_dimensions() { return 0; }                          // linear dimension geometry
void load_linear_dimension(std::int32_t) {}                                  // linear dimension geometry
ObjectRef place_extension_planes(std::int32_t) { return ObjectRef{}; }      // linear dimension geometry
// dimensions/linear/offset_chains.h
std::int32_t follow_dimension_chain(ObjectRef) { return 0; }                    // chains of offset planes
std::int32_t planes_share_chain(ObjectRef, ObjectRef) { return 0; }             // chains of offset planes
std::int32_t combine_chain_values(ObjectRef, ObjectRef, ObjectRef) { return 0; }  // chains of offset planes
// dimensions/load/dimension_load_steps.h
void reset_dimension_directions() {}              // the dimension steps of the load
void tie_planes_to_local_origins() {}             // the dimension steps of the load
std::int32_t clone_all_dimensions() { return 0; }  // the dimension steps of the load
void reset_planes() {}                            // the dimension steps of the load
void set_dimensions_not_to_dim() {}               // the dimension steps of the load
void finish_dimension_load() {}                   // the dimension steps of the load
// dimensions/ordinate/ordinate_dimension_geometry.h
void measure_ordinate_dimension(std::int32_t) {}        // ordinate dimension geometry
std::int32_t load_ordinate_dimensions() { return 0; }  // ordinate dimension geometry
// dimensions/points/dimension_points_on_model.h
void constrain_linear_dimension_points(std::int32_t) {}  // dimension points on the model
void constrain_ordinate_points(std::int32_t) {}          // dimension points on the model
// dimensions/radial/radial_dimensions.h
void read_radius_dimension(std::int32_t, Vec3, Vec3, double) {}    // radius and diameter dimensions
void read_diameter_dimension(std::int32_t, Vec3, Vec3, double) {}  // radius and diameter dimensions
void load_radius_dimension(std::int32_t) {}                        // radius and diameter dimensions
void load_diameter_dimension(std::int32_t) {}                      // radius and diameter dimensions
// dimensions/records/dimension_parameters.h
void compute_dimension_parameters(std::int32_t) {}  // dimension parameters from release-12 geometry
// dimensions/records/dimension_write_back.h
int write_back_changed_dimensions() { return 0; }  // the dimension record services' write-back entry
// dimensions/tolerances/tolerance_frames.h
void load_tolerance_entity(const ads_name, const resbuf*, std::int32_t) {}  // tolerance frames: the reader
int write_back_tolerance(std::int32_t) { return 0; }                        // tolerance frames: the writer
void write_back_changed_tolerances() {}                                     // tolerance frames: the final pass
std::int32_t count_tolerances() { return 0; }                               // tolerance frames tied to the model
// dimensions/write/dimension_writer.h
int write_dimension(std::int32_t) { return 0; }  // writing a dimension back
// clang-format on

}  // namespace kv
