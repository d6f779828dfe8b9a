// One row per service slot. A slot whose provider is built says "installed"
// and its layer's install_<layer>_services() (or the module's
// initialisation) puts the answer in; the others name what will answer them,
// and keep their defaults until then.
#include "commands/module/service_slots.h"

#include <type_traits>

#include "commands/ending/end_of_command.h"
#include "commands/module/database_command.h"
#include "commands/module/dispatcher.h"
#include "commands/session/command_setup.h"
#include "constraints/blocks/block_relations.h"
#include "dimensions/display/dimension_display.h"
#include "dimensions/write/dimension_writer.h"
#include "drawing/blocks/block_from_selection.h"
#include "drawing/centre_marks/centre_marks.h"
#include "drawing/marking/change_marking.h"
#include "drawing/origin/part_origin.h"
#include "drawing/point_surfaces/point_surfaces.h"
#include "drawing/selection/drawing_selection.h"
#include "drawing/write/write_state.h"
#include "foundation/graphics/graphics_services.h"
#include "foundation/host_layer/host_layer_services.h"
#include "foundation/messages/message_services.h"
#include "foundation/settings/setting_services.h"
#include "foundation/units/unit_services.h"
#include "model/evaluation.h"
#include "model/services/services.h"

namespace kv {
namespace {

template <auto Accessor, auto Member>
bool at_default() {
    using Services = std::remove_reference_t<decltype(Accessor())>;
    return Accessor().*Member == Services{}.*Member;
}

template <auto Accessor, auto Member>
constexpr ServiceSlot slot(std::string_view name, std::string_view provider, std::string_view state) {
    return {name, provider, state, at_default<Accessor, Member>};
}

// clang-format off
constexpr ServiceSlot kSlots[] = {
    // foundation/units
    slot<unit_services, &UnitServices::unit_system>("UnitServices::unit_system", "dimensions", kInstalled),
    slot<unit_services, &UnitServices::display_precision>("UnitServices::display_precision", "dimensions", kInstalled),
    slot<unit_services, &UnitServices::current_dimlfac>("UnitServices::current_dimlfac", "dimensions", kInstalled),
    // foundation/settings
    slot<setting_services, &SettingServices::variables_menu_text>("SettingServices::variables_menu_text", "commands", kInstalled),
    slot<setting_services, &SettingServices::commands_menu_text>("SettingServices::commands_menu_text", "commands", kInstalled),
    slot<setting_services, &SettingServices::keyword_matches>("SettingServices::keyword_matches", "commands", kInstalled),
    slot<setting_services, &SettingServices::run_command>("SettingServices::run_command", "commands", kInstalled),
    // foundation/messages
    slot<message_services, &MessageServices::apply_aliases>("MessageServices::apply_aliases", "commands", kInstalled),
    // foundation/graphics
    slot<graphics_services, &GraphicsServices::current_dimtxt_scaled>("GraphicsServices::current_dimtxt_scaled", "dimensions", kInstalled),
    slot<graphics_services, &GraphicsServices::current_dimgap_scaled>("GraphicsServices::current_dimgap_scaled", "dimensions", kInstalled),
    slot<graphics_services, &GraphicsServices::pick_distance>("GraphicsServices::pick_distance", "commands", kInstalled),
    slot<graphics_services, &GraphicsServices::draw_origins>("GraphicsServices::draw_origins", "model", kInstalled),
    slot<graphics_services, &GraphicsServices::draw_part_axes>("GraphicsServices::draw_part_axes", "model", kInstalled),
    // foundation/host_layer
    slot<host_layer_model_services, &HostLayerModelServices::find_entity>("HostLayerModelServices::find_entity", "model", kInstalled),
    slot<host_layer_drawing_services, &HostLayerDrawingServices::set_entity_color_layer>("HostLayerDrawingServices::set_entity_color_layer", "drawing", kInstalled),
    slot<host_layer_dimension_services, &HostLayerDimensionServices::sync_dimension_variables>("HostLayerDimensionServices::sync_dimension_variables", "dimensions", kInstalled),
    slot<host_layer_dimension_services, &HostLayerDimensionServices::restore_dimstyle_by_command>("HostLayerDimensionServices::restore_dimstyle_by_command", "dimensions", kInstalled),
    slot<host_layer_command_services, &HostLayerCommandServices::entity_kind_of>("HostLayerCommandServices::entity_kind_of", "commands", kInstalled),
    slot<host_layer_command_services, &HostLayerCommandServices::final_write_back_active>("HostLayerCommandServices::final_write_back_active", "commands", kInstalled),
    // model/services
    // Tests put layers of their own on and off.
    slot<host_layer_services, &HostLayerServices::layer_is_on>("HostLayerServices::layer_is_on", "model", kInstalledSeam),
    // Tests name their own centre-line linetypes.
    slot<host_layer_services, &HostLayerServices::is_centerline_linetype>("HostLayerServices::is_centerline_linetype", "model", kInstalledSeam),
    // Its default sends the host's LAYER command; tests put a recorder in.
    slot<host_layer_services, &HostLayerServices::send_layer_command>("HostLayerServices::send_layer_command", "model", kTestSeam),
    slot<drawing_services, &DrawingServices::ucs_xy_plane>("DrawingServices::ucs_xy_plane", "drawing", kInstalled),
    slot<drawing_services, &DrawingServices::forget_load_objects>("DrawingServices::forget_load_objects", "drawing", kInstalled),
    slot<dimension_services, &DimensionServices::set_current_dimension>("DimensionServices::set_current_dimension", "dimensions", kInstalled),
    slot<dimension_services, &DimensionServices::mark_dimension_variables_excluded>("DimensionServices::mark_dimension_variables_excluded", "dimensions", kInstalled),
    slot<dimension_services, &DimensionServices::follow_equal_links>("DimensionServices::follow_equal_links", "dimensions", kInstalled),
    slot<command_services, &CommandServices::clear_pick_list>("CommandServices::clear_pick_list", "commands", kInstalled),
    slot<command_services, &CommandServices::highlight_related_on>("CommandServices::highlight_related_on", "commands", kInstalled),
    slot<command_services, &CommandServices::draw_entity_overlay>("CommandServices::draw_entity_overlay", "commands", kInstalled),
    slot<command_services, &CommandServices::dimension_counterpart>("CommandServices::dimension_counterpart", "commands", kInstalled),
    slot<command_services, &CommandServices::set_model_loaded>("CommandServices::set_model_loaded", "commands", kInstalled),
    slot<command_services, &CommandServices::reset_write_back>("CommandServices::reset_write_back", "commands", kInstalled),
    slot<command_services, &CommandServices::get_picked_origin>("CommandServices::get_picked_origin", "commands", kInstalled),
    // Tests see the entity table clear the origins through a recorder.
    slot<plane_chain_services, &PlaneChainServices::clear_part_origins>("PlaneChainServices::clear_part_origins", "model", kInstalledSeam),
    // Tests name their own origin planes.
    slot<plane_chain_services, &PlaneChainServices::is_origin_plane>("PlaneChainServices::is_origin_plane", "model", kInstalledSeam),
    // Tests give planes value items of their own.
    slot<plane_chain_services, &PlaneChainServices::plane_dimension_value>("PlaneChainServices::plane_dimension_value", "model", kInstalledSeam),
    // Tests give a cylinder a radius item of their own.
    slot<plane_chain_services, &PlaneChainServices::cylinder_radius_value>("PlaneChainServices::cylinder_radius_value", "model", kInstalledSeam),
    // The member walk of the model's own folder asks the point objects.
    slot<plane_chain_services, &PlaneChainServices::point_surfaces>("PlaneChainServices::point_surfaces", "model", kUpward),
    // Tests give planes base planes of their own.
    slot<plane_chain_services, &PlaneChainServices::follow_plane_chain>("PlaneChainServices::follow_plane_chain", "model", kInstalledSeam),
    // Tests stand a cylinder's centre on planes of their own.
    slot<plane_chain_services, &PlaneChainServices::cylinder_point_on_plane>("PlaneChainServices::cylinder_point_on_plane", "model", kInstalledSeam),
    // model/evaluation: the registry of construction evaluators, one per
    // object type, each put in by the unit that defines the type.
    slot<evaluators, &Evaluators::point>("Evaluators::point", "model", kRegistry),
    slot<evaluators, &Evaluators::line>("Evaluators::line", "model", kRegistry),
    slot<evaluators, &Evaluators::plane>("Evaluators::plane", "model", kRegistry),
    slot<evaluators, &Evaluators::value>("Evaluators::value", "model", kRegistry),
    slot<evaluators, &Evaluators::circle>("Evaluators::circle", "model", kRegistry),
    slot<evaluators, &Evaluators::cylinder>("Evaluators::cylinder", "model", kRegistry),
    slot<evaluators, &Evaluators::spline>("Evaluators::spline", "model", kRegistry),
    slot<evaluators, &Evaluators::curves>("Evaluators::curves", "model", kRegistry),
    // drawing
    // Its default makes the relation; tests put a recorder in.
    slot<part_origin_services, &PartOriginServices::attach_point_to_surface>("PartOriginServices::attach_point_to_surface", "drawing", kTestSeam),
    // Its default computes the segments from the model; tests put segments of their own in.
    slot<centre_mark_services, &CentreMarkServices::segments>("CentreMarkServices::segments", "drawing", kTestSeam),
    slot<change_overlay_services, &ChangeOverlayServices::is_pick_highlight>("ChangeOverlayServices::is_pick_highlight", "commands", kInstalled),
    // Its default draws the dimension as read; tests record the calls instead.
    slot<change_overlay_services, &ChangeOverlayServices::draw_dimension_text_boxes>("ChangeOverlayServices::draw_dimension_text_boxes", "drawing", kTestSeam),
    slot<drawing_selection_services, &DrawingSelectionServices::add_selected_entity>("DrawingSelectionServices::add_selected_entity", "commands", kInstalled),
    slot<drawing_selection_services, &DrawingSelectionServices::selection_prompt_id>("DrawingSelectionServices::selection_prompt_id", "commands", kInstalled),
    slot<drawing_selection_services, &DrawingSelectionServices::entity_kind_code>("DrawingSelectionServices::entity_kind_code", "commands", kInstalled),
    slot<drawing_selection_services, &DrawingSelectionServices::clear_pick_highlights>("DrawingSelectionServices::clear_pick_highlights", "commands", kInstalled),
    slot<drawing_selection_services, &DrawingSelectionServices::set_block_pending>("DrawingSelectionServices::set_block_pending", "commands", kInstalled),
    // drawing/blocks, constraints/blocks
    slot<block_making_services, &BlockMakingServices::block_name_dialog>("BlockMakingServices::block_name_dialog", "commands", kInstalled),
    slot<block_making_services, &BlockMakingServices::selected_count>("BlockMakingServices::selected_count", "commands", kInstalled),
    slot<block_making_services, &BlockMakingServices::selected_name>("BlockMakingServices::selected_name", "commands", kInstalled),
    slot<block_relation_services, &BlockRelationServices::selection_has_inserts>("BlockRelationServices::selection_has_inserts", "commands", kInstalled),
    // drawing/ends, origin lines, point surfaces, write
    // Its default attaches the points; tests put their own answer in.
    slot<point_surface_services, &PointSurfaceServices::attach_dimension_points_to_planes>("PointSurfaceServices::attach_dimension_points_to_planes", "drawing", kTestSeam),
    slot<writer_services, &WriterServices::restore_saved_pass>("WriterServices::restore_saved_pass", "commands", kInstalled),
    // dimensions/write
    slot<dimension_writer_services, &DimensionWriterServices::write_back_mode>("DimensionWriterServices::write_back_mode", "commands", kInstalled),
    slot<dimension_writer_services, &DimensionWriterServices::last_edited_dimension>("DimensionWriterServices::last_edited_dimension", "commands", kInstalled),
    // dimensions/display
    slot<dimension_display_services, &DimensionDisplayServices::points_prepared>("DimensionDisplayServices::points_prepared", "commands", kInstalled),
    slot<dimension_display_services, &DimensionDisplayServices::highlighted_line>("DimensionDisplayServices::highlighted_line", "commands", kInstalled),
    // commands
    // Tests record the end of the command instead of undoing and writing.
    slot<model_command_frame, &ModelCommandFrame::end_model_command>("ModelCommandFrame::end_model_command", "commands", kInstalledSeam),
    slot<model_command_frame, &ModelCommandFrame::clear_polyline_names>("ModelCommandFrame::clear_polyline_names", "drawing", "the polyline reader"),
    // Tests record the overlay instead of drawing it.
    slot<database_command_slots, &DatabaseCommandSlots::draw_overlay>("DatabaseCommandSlots::draw_overlay", "commands", kInstalledSeam),
    // Tests answer the dialog themselves.
    slot<database_command_slots, &DatabaseCommandSlots::database_dialog>("DatabaseCommandSlots::database_dialog", "commands", kInstalledSeam),
    slot<command_setup_slots, &CommandSetupSlots::clear_current_objects>("CommandSetupSlots::clear_current_objects", "commands", "the loaders' and the value change's current objects"),
};
// clang-format on

}  // namespace

std::span<const ServiceSlot> service_slots() { return kSlots; }

}  // namespace kv
