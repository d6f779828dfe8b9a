// The command layer's answers put into the service slots of the layers
// below. The pick list, related highlighting and the entity overlay of the
// model's command services are installed here as the pick loop and the
// overlay are built.
#include "commands/services.h"

#include "commands/change/change_history.h"
#include "commands/change/value_change.h"
#include "commands/dialogs/block_name_dialog.h"
#include "commands/dialogs/statistics_dialog.h"
#include "commands/ending/end_of_command.h"
#include "commands/flags/command_layer_state.h"
#include "commands/loading/entity_loading.h"
#include "commands/loading/model_loading.h"
#include "commands/loop/pick_loop.h"
#include "commands/module/database_command.h"
#include "commands/module/dispatcher.h"
#include "commands/pick/overlay.h"
#include "commands/pick/pick_candidates.h"
#include "commands/selection/selection.h"
#include "commands/session/command_setup.h"
#include "commands/text/command_aliases.h"
#include "constraints/blocks/block_relations.h"
#include "dimensions/display/dimension_display.h"
#include "dimensions/write/dimension_writer.h"
#include "drawing/blocks/block_from_selection.h"
#include "drawing/marking/change_marking.h"
#include "drawing/selection/drawing_selection.h"
#include "drawing/write/write_state.h"
#include "foundation/graphics/graphics_services.h"
#include "foundation/host_layer/host_layer_services.h"
#include "foundation/messages/message_services.h"
#include "foundation/settings/setting_services.h"
#include "model/services/command_services.h"

namespace kv {
namespace {

std::string variables_menu() { return variables_menu_text(); }
std::string commands_menu() { return commands_menu_text(); }
int keyword_matches_text(const char* typed, const char* name) { return keyword_matches(typed, name); }
// type_name must be a non-null, terminated string, because the string_view made from it for
// entity_kind_code measures its length.
std::int32_t kind_of_type_name(const char* type_name) { return entity_kind_code(type_name); }
void set_block_pending(std::int32_t on) { command_layer_state().block_pending = on; }
int final_write_back_active() { return command_layer_state().final_write_back_active; }
// Compares serials only, so another ObjectRef to the same object counts as a match. The answer is
// 1 when the object is the current line, arc or dimension of the pick state, else 0.
int is_pick_highlight(ObjectRef object) {
    const PickState& state = pick_state();
    // Cleared slots hold a default ObjectRef. Without this test a null object with serial 0 would
    // match an empty slot and be reported as highlighted.
    if (object.serial <= 0) return 0;
    for (const ObjectRef& shown : {state.current_line, state.current_arc, state.current_dimension}) {
        if (shown.serial == object.serial) return 1;
    }
    return 0;
}
// Empties the three slots is_pick_highlight looks at, so it answers 0 for every object until one
// is set again. Unlike drop_pick_candidates, it leaves the candidate count, the chosen candidate
// and the pick data as they are.
void clear_pick_highlights() {
    PickState& state = pick_state();
    state.current_line = ObjectRef{};
    state.current_arc = ObjectRef{};
    state.current_dimension = ObjectRef{};
}
void draw_all_overlays() { redraw_overlay_all(); }
std::int32_t write_back_mode() { return command_layer_state().write_back_mode; }

}  // namespace

// Only stores functions and calls none of them, so it needs no drawing, selection or settings to
// be ready. The wrappers and lambdas capture nothing and read their state when called, so a later
// change of a flag or of the selection shows without installing again. Running it twice stores the
// same answers.
void install_commands_services() {
    message_services().apply_aliases = apply_aliases;
    SettingServices& settings = setting_services();
    settings.variables_menu_text = variables_menu;
    settings.commands_menu_text = commands_menu;
    settings.keyword_matches = keyword_matches_text;
    CommandServices& model = command_services();
    model.set_model_loaded = set_model_loaded;
    model.reset_write_back = reset_write_back;
    model.dimension_counterpart = dimension_counterpart;
    model.get_picked_origin = get_picked_origin;
    model.clear_pick_list = clear_pick_list;
    model.highlight_related_on = highlight_related_on;
    model.draw_entity_overlay = draw_entity_overlay;
    graphics_services().pick_distance = pick_distance;
    change_overlay_services().is_pick_highlight = is_pick_highlight;
    database_command_slots().draw_overlay = draw_all_overlays;
    database_command_slots().database_dialog = database_dialog;
    // Entities that the drawing layer appends through add_selected_entity land in the same
    // selection() that the block-making slots below read back.
    DrawingSelectionServices& selecting = drawing_selection_services();
    selecting.add_selected_entity = add_selected_entity;
    selecting.selection_prompt_id = selection_prompt_id;
    selecting.entity_kind_code = kind_of_type_name;
    selecting.set_block_pending = set_block_pending;
    selecting.clear_pick_highlights = clear_pick_highlights;
    HostLayerCommandServices& host_layer = host_layer_command_services();
    // The lambda converts the std::int32_t kind to the int this slot returns; 0 still means the
    // entity could not be read.
    host_layer.entity_kind_of = [](const ads_name entity) { return static_cast<int>(entity_kind_of(entity)); };
    host_layer.final_write_back_active = final_write_back_active;
    dimension_writer_services().write_back_mode = write_back_mode;
    // Reads the value change state at each call, so the writer gets the dimension edited last at
    // that moment, not the one at installation.
    dimension_writer_services().last_edited_dimension = [] { return value_change_state().last_edited_dimension; };
    // A step back to an empty history writes the lines with their saved
    // values.
    writer_services().restore_saved_pass = [] { return change_history().write_saved_lines == 1 ? 1 : 0; };
    BlockMakingServices& blocks = block_making_services();
    // Goes with selected_name: positions run from 1 to this count, so a caller loops from 1 and
    // includes the count itself.
    blocks.selected_count = [] { return selection().count; };
    blocks.selected_name = selection_name;
    blocks.block_name_dialog = block_name_dialog;
    block_relation_services().selection_has_inserts = [] { return has_selected_of_kind(code_of(EntityKind::INSERT)); };
    DimensionDisplayServices& display = dimension_display_services();
    display.points_prepared = points_prepared;
    // Hands out a copy of the reference, which is null after clear_pick_highlights or
    // drop_pick_candidates.
    display.highlighted_line = [] { return pick_state().current_line; };
}

// Assigns default-constructed structs, so each slot gets its declared default back, which need not
// be null: clear_current_objects returns to a function that does nothing and stays callable. The
// message, setting, model, graphics, overlay, selection and host-layer slots filled by
// install_commands_services are not touched here.
void uninstall_commands_services() {
    model_command_frame() = ModelCommandFrame{};
    database_command_slots() = DatabaseCommandSlots{};
    // install_commands_services does not fill this struct; whatever another unit put into it is
    // dropped here too.
    command_setup_slots() = CommandSetupSlots{};
    dimension_writer_services() = DimensionWriterServices{};
    writer_services() = WriterServices{};
    block_making_services() = BlockMakingServices{};
    // Takes the default of this one member from a temporary and leaves the rest of the block
    // relation services alone, unlike the whole-struct assignments around it.
    block_relation_services().selection_has_inserts = BlockRelationServices{}.selection_has_inserts;
    dimension_display_services() = DimensionDisplayServices{};
}

}  // namespace kv
