// Loading the selection into a model through the load pipeline, and the load
// step that ties the points of a model to the drawing plane. Regeneration is
// the model's init_model_objects, which re-evaluates only the edited objects
// while the command layer's in_value_change is 1 (set_in_value_change).
#pragma once

#include <cstdint>

namespace kv {

// Mode 1 KVDIM and KVDIMM, 0 KVDATABASE, -1 the reload after a new part
// origin; handed to the load pipeline. 1 when it built a model, whose
// objects are then all marked not valid so that the first regeneration
// evaluates everything, and every entity record is coloured by its kind and
// state.
int load_model(std::int32_t mode);
// The same with another pipeline than the load's (load_drawing).
int load_model(std::int32_t mode, int (*pipeline)(std::int32_t mode));

// Every POINT with more than one member whose first member is empty gets
// the load's UCS XY plane as its first member; the number of points given it.
std::int32_t set_point_origin_members();
// The load step that prepares the points of the model: marks them prepared
// and answers set_point_origin_members.
std::int32_t prepare_points();
// 1: the points are prepared (from the module's load on).
int points_prepared();

// Back to the state at module load.
void reset_model_loading();

}  // namespace kv
