// Puts back what the module's file readers and writers keep between calls
// (search paths, texts, units, tolerances, layers, timing, settings and
// colours), so that each test of those files starts from the defaults.
#pragma once

#include "foundation/colours/colours.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/host_layer/layers.h"
#include "foundation/messages/messages.h"
#include "foundation/paths/search_paths.h"
#include "foundation/runtime/options_timing.h"
#include "foundation/settings/settings.h"
#include "foundation/units/units.h"

namespace kvtest {

inline void reset_module_file_state() {
    kv::reset_search_paths();
    kv::reset_messages();
    kv::reset_units();
    kv::reset_geometry_tolerances();
    kv::reset_layers();
    kv::reset_options_timing();
    kv::reset_settings_state();
    kv::reset_colour_state();
}

}  // namespace kvtest
