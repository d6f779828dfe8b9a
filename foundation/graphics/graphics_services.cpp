// The overlay's questions to later layers and their defaults.
#include "foundation/graphics/graphics_services.h"

#include "foundation/host_layer/system_variables.h"

#include "foundation/graphics/temporary_graphics.h"

namespace kv {
namespace {

GraphicsServices defaults() {
    GraphicsServices s;
    s.current_dimtxt_scaled = [] { return ADS_tools_getvar_real("DIMTXT") * ADS_tools_getvar_real("DIMSCALE"); };
    s.current_dimgap_scaled = [] { return ADS_tools_getvar_real("DIMGAP") * ADS_tools_getvar_real("DIMSCALE"); };
    return s;
}

GraphicsServices g_services = defaults();

}  // namespace

GraphicsServices& graphics_services() { return g_services; }

void reset_graphics_services() { g_services = defaults(); }

}  // namespace kv
