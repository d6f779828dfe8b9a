// The foundation's reset: one line per unit that keeps state.
#include "foundation/state.h"

#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/host_layer/editing_bracket.h"
#include "foundation/host_layer/entity_helpers.h"
#include "foundation/host_layer/layers.h"
#include "foundation/host_layer/system_variables.h"
#include "foundation/host_layer/ucs_frame.h"
#include "foundation/messages/messages.h"
#include "foundation/paths/search_paths.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/host_release.h"
#include "foundation/runtime/memory.h"
#include "foundation/runtime/options_timing.h"
#include "foundation/runtime/run_flags.h"
#include "foundation/settings/settings.h"
#include "foundation/units/units.h"

namespace kv {

void reset_foundation_state() {
    reset_memory();
    reset_run_flags();
    reset_break_gates();
    reset_options_timing();
    reset_host_release();
    reset_search_paths();
    reset_messages();
    reset_units();
    reset_geometry_tolerances();
    reset_ads_tools();
    reset_layers();
    reset_system_variables();
    reset_ucs_frame();
    reset_entity_helpers();
    reset_editing_bracket();
    reset_settings_state();
}

void install_foundation_services() { install_break_latch(); }

}  // namespace kv
