// The command layer's steps that are declared but not built yet: each does
// what the load and the write-back need of a step that is absent (nothing, or
// 0). The commit that builds a step deletes its line here; a line left behind
// defines the function twice and is caught by the layer check
// (tools/check_not_built.sh), since a static library may keep the stub
// without a word.
#include "ads.h"
#include "commands/cleanup/not_to_scale.h"
#include "commands/pick/overlay.h"
#include "commands/pick/pick_candidates.h"
#include "commands/pick/pick_loop.h"

namespace kv {

// clang-format off
// commands/cleanup/not_to_scale.h
void clean_set_dimensions_not_to_dim() {}  // clean-up of values that are not to scale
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
