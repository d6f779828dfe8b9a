// The per-command set-up and the view it records.
#include "commands/session/command_setup.h"

#include <cmath>

#include "commands/flags/command_layer_state.h"
#include "commands/selection/selection.h"
#include "commands/session/pick_state.h"
#include "commands/text/command_names.h"
#include "dimensions/display/dimension_display.h"
#include "dimensions/styles/current_dimension.h"
#include "drawing/readers/line_reader.h"
#include "foundation/colours/colours.h"
#include "foundation/dialogs/guide.h"
#include "foundation/graphics/temporary_graphics.h"
#include "foundation/host_access/system_variables.h"
#include "foundation/host_layer/ucs_frame.h"
#include "foundation/settings/settings.h"
#include "model/entity_table.h"
#include "model/load_services.h"

namespace kv {
namespace {

// One ninth of the view height: a VIEWSIZE of 90 gives a pick scale of about 10 drawing units.
constexpr double kPickScaleFactor = 0.1111111111111111;

ViewSetup g_view;

// The unit vector along v; the fallback for a zero or unusable vector.
Vec3 unit_or(Vec3 v, Vec3 fallback) {
    const double length = vec_length(v);
    // A NaN length makes the <= test false, so the isfinite test is what catches it, along with
    // overflow to infinity.
    if (length <= 0.0 || !std::isfinite(length)) return fallback;
    return vec_scale(v, 1.0 / length);
}

}  // namespace

ViewSetup& view_setup() { return g_view; }

CommandSetupSlots& command_setup_slots() {
    static CommandSetupSlots slots;
    return slots;
}

// The order matters: the old selection is emptied before the implied one is appended, and the
// settings are read before setup_view uses the text size. setup_done is set last, once every step
// has run.
int command_setup() {
    set_current_dimension(0);
    CommandLayerState& state = command_layer_state();
    state.origin_picked = 0;
    state.model_loaded = 0;
    state.selection_taken = 0;
    free_selection();
    take_implied_selection();
    load_colour_file();
    read_settings_file();
    read_guide_file();
    load_command_names();
    setup_view();
    state.setup_done = 1;
    return 1;
}

void setup_view() {
    // Runs before reset_all, while a model built earlier is still there.
    command_setup_slots().clear_current_objects();
    CommandLayerState& state = command_layer_state();
    if (state.model_built == 1) {
        reset_all();
        state.model_built = 0;
    }
    // The view direction the editing bracket captured; outside a bracket the
    // host's own.
    Vec3 direction = ucs_frame().frame_saved != 0 ? ucs_frame().view_direction : getvar_vector("VIEWDIR");
    // The three axes build on each other: x is derived from z, then y from z cross x, which keeps
    // the frame right-handed. For z (0,0,1) and x (1,0,0), y is (0,1,0).
    g_view.view_z = unit_or(direction, Vec3{0.0, 0.0, 1.0});
    g_view.view_x = unit_or(arbitrary_x_axis(g_view.view_z), Vec3{1.0, 0.0, 0.0});
    g_view.view_y = unit_or(vec_cross(g_view.view_z, g_view.view_x), Vec3{0.0, 1.0, 0.0});
    g_view.pick_scale = ADS_tools_getvar_real("VIEWSIZE") * kPickScaleFactor;
    g_view.pick_plane = PlaneValue{part_origin_position(), g_view.view_z};
    g_view.start_pick_plane = g_view.pick_plane;
    drop_pick_candidates();
    Selection& s = selection();
    // Only the sort marks go back; names and count stay, so the implied selection taken just
    // before survives and is sorted afresh at the next load.
    s.sorted = 0;
    s.cursor = 0;
    set_marker_scale(g_view.pick_scale);
    reset_line_loader();
    // Needs the pick scale set above: a text size of 2 at a pick scale of 10 gives 20.
    g_view.display_fallback_size = settings_state().text_size * g_view.pick_scale;
    set_display_fallback_size(g_view.display_fallback_size);
}

void reset_command_setup() { g_view = ViewSetup{}; }

}  // namespace kv
