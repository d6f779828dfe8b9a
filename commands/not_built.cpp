// The command layer's steps that are declared but not built yet: each does
// what the load and the write-back need of a step that is absent (nothing, or
// 0). The commit that builds a step deletes its line here; a line left behind
// defines the function twice and is caught by the layer check
// (tools/check_not_built.sh), since a static library may keep the stub
// without a word.
#include "ads.h"
#include "commands/changes/changed_entities.h"
#include "commands/cleanup/not_to_scale.h"
#include "commands/pick/overlay.h"
#include "commands/pick/pick_candidates.h"
#include "commands/pick/pick_loop.h"

namespace kv {

// clang-format off
// commands/changes/changed_entities.h
int is_changed_entity(std::int32_t) { return 0; }  // the change list of the value change
// commands/cleanup/not_to_scale.h
void clean_set_dimensions_not_to_dim() {}  // clean-up of values that are not to scale
// commands/pick/pick_candidates.h
CandidateList& candidate_list() { static CandidateList list; return list; }  // the candidate list
PickState& pick_state() { static PickState state; return state; }  // the pick loop's state
std::vector<PickedEntry>& picked_list() { static std::vector<PickedEntry> list; return list; }  // the picked list
void find_pick_candidates(const EntityName&) {}  // pick resolution
void resolve_pick(std::int32_t, const PlaneValue&) {}  // pick resolution
int offer_pick_object(Vec3, ObjectRef) { return 0; }  // pick resolution
int offer_point_surfaces(ObjectRef, Vec3) { return 0; }  // pick resolution
int offer_end_surfaces(ObjectRef) { return 0; }  // pick resolution
int offer_centre_surfaces(ObjectRef) { return 0; }  // pick resolution
int add_pick_candidate(Vec3, ObjectRef) { return 0; }  // the candidate list
void set_pick_data(ObjectRef) {}  // the candidate list
int highlight_candidate(int) { return 0; }  // the candidate list
void set_entity_highlight(ObjectRef, int) {}  // the candidate list
void clear_pick_list() {}  // the picked list
int picked_count() { return 0; }  // the picked list
int add_picked(ObjectRef) { return 0; }  // the picked list
void highlight_picked(std::int32_t, int) {}  // the picked list
int next_picked(ModelType, ObjectRef* object, std::int32_t*) { *object = ObjectRef{}; return 0; }  // the picked list
void drop_pick_candidates() {}  // the candidate list
void rebuild_pick_axis(Vec3) {}  // the pick loop's state
void reset_pick_candidates() {}  // the candidate list
// commands/pick/pick_loop.h
int cmd_kvdim() { return RTNORM; }  // KVDIM
int cmd_kvdimm() { return RTNORM; }  // KVDIMM
int dimension_edit_loop(const std::string&) { return RTCAN; }  // the pick loop
int edit_current_dimension(std::int32_t) { return 0; }  // KVDIM's value edit
int edit_picked_dimension(std::int32_t) { return 0; }  // KVDIMM's value edit
void mark_changed_entities() {}  // the changed entities of a value change
void end_pick_loop(std::int32_t) {}  // the pick loop's clean-up
int highlight_related_on() { return 0; }  // the pick loop's flags
double pick_distance() { return 0.25; }  // the pick loop
void reset_pick_loop() {}  // the pick loop
// commands/pick/overlay.h
int redraw_overlay_all() { return 0; }  // the overlay
void draw_overlay() {}  // the overlay
void draw_entity_overlay(std::int32_t) {}  // the overlay
void draw_dimension_outlines() {}  // the overlay
void clear_highlights(std::int32_t) {}  // the overlay
void refresh_drawing(std::int32_t) {}  // the overlay
void label_object(ObjectRef) {}  // the overlay
void label_object_and_points(ObjectRef) {}  // the overlay
// clang-format on

}  // namespace kv
