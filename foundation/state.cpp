// The foundation's reset: one line per unit that keeps state; the
// connections between its units, and the uninstall of its service slots.
#include "foundation/state.h"

#include "foundation/colours/colours.h"
#include "foundation/core/memory.h"
#include "foundation/core/run_flags.h"
#include "foundation/dialogs/about_dialog.h"
#include "foundation/dialogs/colour_dialog.h"
#include "foundation/dialogs/dialog_file.h"
#include "foundation/dialogs/dialog_helpers.h"
#include "foundation/dialogs/guide.h"
#include "foundation/editing/editing_bracket.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/graphics/graphics_services.h"
#include "foundation/graphics/stroke_font.h"
#include "foundation/graphics/temporary_graphics.h"
#include "foundation/host_access/system_variables.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/host_layer/entity_helpers.h"
#include "foundation/host_layer/host_layer_services.h"
#include "foundation/host_layer/layers.h"
#include "foundation/host_layer/pending_selection.h"
#include "foundation/host_layer/ucs_frame.h"
#include "foundation/messages/message_services.h"
#include "foundation/messages/messages.h"
#include "foundation/paths/search_paths.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/host_release.h"
#include "foundation/runtime/options_timing.h"
#include "foundation/settings/setting_services.h"
#include "foundation/settings/settings.h"
#include "foundation/units/unit_services.h"
#include "foundation/units/units.h"

namespace kv {

// A unit that gains state of its own needs a line here, or its values outlive the reset. The slot
// structs have no line in this list; uninstall_foundation_services puts those back separately.
void reset_foundation_state() {
    reset_memory();
    reset_run_flags();
    reset_break_gates();
    reset_options_timing();
    reset_host_release();
    reset_search_paths();
    reset_messages();
    // Overwrites the whole UnitsState, so decimal_precision is 6 again and default_decimals 8
    // until init_units sets both from the display_precision slot.
    reset_units();
    // The active length tolerances and the sine of the angle tolerance live in this record, not in
    // SettingsState, so it has a reset besides that of the settings.
    reset_geometry_tolerances();
    reset_ads_tools();
    reset_layers();
    reset_pending_selection();
    reset_system_variables();
    reset_ucs_frame();
    reset_entity_helpers();
    reset_editing_bracket();
    reset_settings_state();
    reset_colour_state();
    reset_temp_graphics();
    reset_text_state();
    reset_dialog_file();
    reset_dialog_helpers();
    reset_about_dialog();
    reset_colour_dialog();
    reset_guides();
}

void install_foundation_services() {
    install_guide_popups();
    install_break_latch();
}

// Each slot struct is overwritten in place, so a reference already taken from its accessor stays
// valid and sees the defaults.
void uninstall_foundation_services() {
    // The default slots are callable functions, not null, so init_units still works afterwards:
    // system 2 and 25.4 give kUnitsInches and 25.4 * 12 = 304.8 millimetres per foot. Values
    // already stored in units_state() stay as they are.
    unit_services() = UnitServices{};
    setting_services() = SettingServices{};
    message_services() = MessageServices{};
    graphics_services() = GraphicsServices{};
    host_layer_model_services() = HostLayerModelServices{};
    host_layer_drawing_services() = HostLayerDrawingServices{};
    host_layer_dimension_services() = HostLayerDimensionServices{};
    host_layer_command_services() = HostLayerCommandServices{};
}

}  // namespace kv
