// What the model needs from its neighbours: the little state of the command
// layer that a reset touches, the load services (change marking, the model
// initialisation of a load, the origin frame, breaks during a load, the part
// origin, text frames), and hooks through which the drawing, dimension and
// command layers and the host layer's layer helpers are reached.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/geometry/axes.h"
#include "model/object_ref.h"

namespace kv {

// Command-layer state that reset_all puts back.
struct CommandLayerState {
    std::int32_t model_loaded = 0;
    std::int32_t drawing_changed = 0;
    std::int32_t write_back_mode = 1;
    std::int32_t final_write_back_active = 0;
    // The index of the current dimension record (0: none).
    std::int32_t current_dimension = 0;
};
CommandLayerState& command_layer_state();
void set_current_dimension(std::int32_t index);

// Services of later layers; a hook left null answers as noted.
struct ModelHooks {
    // Layer helpers of the host layer (null: the layer is on, no
    // centre-line linetype, no linetype found).
    int (*layer_is_on)(const char* name) = nullptr;
    int (*is_centerline_linetype)(const char* name) = nullptr;
    int (*layer_linetype)(const char* layer, std::string* linetype) = nullptr;
    // Sends "_.LAYER" <option> <name> "" (null: through ads_command).
    int (*send_layer_command)(const char* option, const char* name) = nullptr;
    // Command layer.
    void (*clear_pick_list)() = nullptr;
    int (*highlight_related_on)() = nullptr;
    void (*draw_entity_overlay)(std::int32_t index) = nullptr;
    ObjectRef (*dimension_counterpart)(ObjectRef object) = nullptr;
    // Dimensions.
    void (*free_dimvar_strings)(std::int32_t index) = nullptr;
    // Sets the marker word of the record's dimension variables to 1.
    void (*mark_dimension_variables_excluded)(std::int32_t index) = nullptr;
    ObjectRef (*follow_equal_links)(ObjectRef item) = nullptr;
    // Plane chains and cylinders.
    void (*set_part_origins)(ObjectRef a, ObjectRef b) = nullptr;
    ObjectRef (*plane_dimension_value)(ObjectRef plane) = nullptr;
    ObjectRef (*cylinder_radius_value)(ObjectRef cylinder) = nullptr;
    // Plane chains: 1 for a part-origin plane (null: none is).
    int (*is_origin_plane)(ObjectRef plane) = nullptr;
    // The UCS XY plane object of the load (null: none).
    ObjectRef (*ucs_xy_plane)() = nullptr;
    // Points: the three surfaces a point is defined on (null: none known).
    void (*point_surfaces)(ObjectRef point, ObjectRef* s1, ObjectRef* s2, ObjectRef* s3) = nullptr;
    // Extents: switches the prefilter off and zeroes its counters.
    void (*reset_extent_prefilter)() = nullptr;
    // Extents: the frames of the part origin (axis a, axis b, UCS XY plane).
    void (*set_extent_frames)(const Axis& a, const Axis& b, const PlaneValue& plane) = nullptr;
    // The load pipeline run by run_with_breaks.
    int (*load_pipeline)(std::int32_t argument) = nullptr;
};
ModelHooks& model_hooks();

// The active length and angle tolerances (LO_LENGTH_TOL, UP_LENGTH_TOL and
// the sine of ANGLE_TOL) that the model's lookups read; the settings apply
// step writes them. UP is never below LO.
struct ActiveTolerances {
    double lo_length = 1e-5;
    double up_length = 1e-5;
    double angle_sine = 0.0175;
};
ActiveTolerances& active_tolerances();

// Change marking of model objects whose drawing objects must be written back.
struct ChangeMarkingState {
    std::int32_t suspended = 0;
    std::int32_t changed_count = 0;
};
ChangeMarkingState& change_marking_state();
void mark_object_changed(std::int32_t code, ObjectRef object);

// The model initialisation step of a load: model 1 with its drawing model.
void init_load_model();
void set_origin_frame(ObjectRef ucs_xy_plane);
int run_with_breaks(std::int32_t argument);

// The part origin the user picked, when there is one.
struct PartOriginState {
    std::int32_t picked = 0;
    Vec3 point{};
};
PartOriginState& part_origin_state();
Vec3 part_origin_position();

// The text frames of the entities and their direction list.
struct TextFrameState {
    void* frames = nullptr;
    std::int32_t count = 0;
    std::int32_t capacity = 0;
    Vec3* directions = nullptr;
    std::int32_t direction_count = 0;
};
TextFrameState& text_frame_state();
void free_text_frames();

}  // namespace kv
