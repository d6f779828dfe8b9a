// The command layer's steps that are declared but not built yet: each does
// what the load and the write-back need of a step that is absent (nothing, or
// 0). The commit that builds a step deletes its line here; a line left behind
// defines the function twice and is caught by the layer check
// (tools/check_not_built.sh), since a static library may keep the stub
// without a word.
#include "commands/change/change_history.h"
#include "commands/change/value_change.h"
#include "commands/change/value_limit.h"
#include "commands/change/value_prompt.h"
#include "commands/changes/changed_entities.h"
#include "commands/cleanup/not_to_scale.h"
#include "commands/slides/undo_slides.h"

namespace kv {

// clang-format off
// commands/change/value_change.h
int edit_dimension_value(std::int32_t, ObjectRef, PlaneValue) { return 0; }  // starting a value change
void mark_dependents(ObjectRef, ObjectRef) {}  // starting a value change
void mark_dependents_pass(std::int32_t) {}  // starting a value change
int depends_on_source(ObjectRef) { return 0; }  // starting a value change
// commands/change/value_limit.h
ValueRecord current_working_value() { return ValueRecord{}; }  // applying a value
void restore_and_reapply() {}  // applying a value
void push_working_value(const ValueRecord&) {}  // applying a value
int apply_typed_value(ObjectRef, ObjectRef, ValueRecord*, const ValueRecord&, const TypedValue&, PlaneValue*) { return 0; }  // applying a value
int find_value_limit(ObjectRef, ValueRecord, ValueRecord*) { return 0; }  // the limit search
double stop_tolerance(std::int32_t) { return 0; }  // the limit search
std::int32_t limit_decimals(std::int32_t) { return 0; }  // the limit search
// commands/change/value_prompt.h
std::int32_t change_prompt(PlaneValue, ObjectRef, ObjectRef) { return 0; }  // the value prompt
std::int32_t value_prompt_message(ObjectRef) { return 0; }  // the value prompt
std::int32_t item_value_units(ObjectRef) { return 0; }  // the value prompt
double value_scale_factor(ObjectRef) { return 0; }  // the value prompt
double normalise_typed_value(ValueKind, double) { return 0; }  // the value prompt
void preprocess_keyword(std::string&) {}  // the value prompt
int history_status_line(std::string&) { return 0; }  // the value prompt
std::int32_t row_of_letter(char) { return 0; }  // the value prompt
// commands/change/change_history.h
int add_change_record(PlaneValue) { return 0; }  // change history
ChangeRecord* grow_change_history(std::vector<ChangeRecord>&, std::int32_t&) { return nullptr; }  // change history
void free_change_rows(std::vector<ChangeRecord>&) {}  // change history
void free_change_history() {}  // change history
int has_change_history() { return 0; }  // change history
int select_history_row(std::int32_t) { return 0; }  // change history
char change_letter(std::int32_t) { return 0; }  // change history
int step_history(std::int32_t) { return 0; }  // undo and redo
int is_grouped_row(std::int32_t) { return 0; }  // change history
void record_undo_step(std::string_view) {}  // change history
void show_change_history() {}  // the history listing
std::string change_history_text() { return {}; }  // the history listing
// commands/changes/changed_entities.h
int is_changed_entity(std::int32_t) { return 0; }  // the change list of the value change
void append_changed_entity(std::int32_t) {}  // the change list of the value change
void clear_changed_entities() {}  // the change list of the value change
void draw_change_all_viewports(std::int32_t, ObjectRef, PlaneValue) {}  // the change display
void draw_change(std::int32_t, ObjectRef, PlaneValue) {}  // the change display
void draw_changed_entity(std::int32_t, std::int32_t) {}  // the change display
void draw_value_marker(ObjectRef) {}  // the change display
void draw_marker_box(Vec3) {}  // the change display
void draw_warning_markers() {}  // the change display
int redraw_edit_overlay() { return 0; }  // the change display
int highlight_history_items(std::int32_t, std::int32_t) { return 0; }  // the change display
// commands/cleanup/not_to_scale.h
void clean_set_dimensions_not_to_dim() {}  // clean-up of values that are not to scale
// commands/slides/undo_slides.h
void make_undo_slide(std::int32_t) {}  // undo slides
void make_current_undo_slide() {}  // undo slides
void make_dummy_slide() {}  // undo slides
// clang-format on

}  // namespace kv
