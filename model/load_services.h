// The load services the model keeps for the drawing layer: the active
// tolerances, change marking, the model initialisation of a load, the origin
// frame, breaks during a load, the part origin and the text frames. What the
// model asks of other layers goes through model/services/.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/geometry/axes.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "host/include/ads_types.h"
#include "model/refs/object_ref.h"

namespace kv {

// The active length and angle tolerances (LO_LENGTH_TOL, UP_LENGTH_TOL and
// the sine of ANGLE_TOL) that the model's lookups read: the same record as
// the geometry helpers read, so that the two never disagree. The settings
// apply step writes it.
using ActiveTolerances = GeometryTolerances;
ActiveTolerances& active_tolerances();

// Change marking of model objects whose drawing objects must be written back.
struct ChangeMarkingState {
    std::int32_t suspended = 0;
    std::int32_t changed_count = 0;
};
ChangeMarkingState& change_marking_state();
void mark_object_changed(std::int32_t code, ObjectRef object);

// The model initialisation step of a load: the units and their precision,
// model 1 with its drawing model, and the upper length tolerance for the
// comparisons made while loading.
void init_load_model();
void set_origin_frame(ObjectRef ucs_xy_plane);
// Runs the load pipeline with the argument while breaks are allowed; its
// result.
int run_with_breaks(std::int32_t argument, int (*pipeline)(std::int32_t argument));

// The part origin the user picked (asked of the command layer), else the
// point of the "PORIGIN" definition, else (0,0,0).
Vec3 part_origin_position();
// The first entity of the "PORIGIN" definition (null name: none), looked up
// under the caller's site.
void porigin_first_entity(std::int32_t site, ads_name entity);
// The first entity of the "PORIGIN" definition and its point; 1 when found.
// The name is cleared first.
int find_porigin_point(Vec3* point, ads_name entity);

// The frame built around an entity's text: its first box grown on all sides
// by the margin. Corner order of a box and a frame: 0 bottom left (the
// insertion side), 1 bottom right (along the text), 2 top right, 3 top left.
struct TextFrame {
    std::int32_t dir_v = 0;  // index of the up direction (corner 0 to corner 3)
    std::int32_t dir_u = 0;  // index of the text direction (corner 0 to corner 1)
    double margin = 0.0;
    Vec3 corners[4];
};

// The text frames of the entities and their direction list. Frames are
// numbered from 1: frames holds capacity + 1 slots (slot 0 stays empty) and
// frames 1..count are given out. Direction n (from 1) is directions[n - 1].
struct TextFrameState {
    std::vector<TextFrame> frames;
    std::int32_t count = 0;
    std::int32_t capacity = 0;
    std::vector<Vec3> directions;
};
TextFrameState& text_frame_state();
void free_text_frames();

// Back to the state at module load, one unit each.
void reset_active_tolerances();
void reset_change_marking();
void reset_text_frames();

}  // namespace kv
