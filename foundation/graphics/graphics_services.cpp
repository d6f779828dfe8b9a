// The overlay's questions to later layers and their defaults.
#include "foundation/graphics/graphics_services.h"

#include "foundation/host_access/system_variables.h"

#include "foundation/graphics/temporary_graphics.h"

namespace kv {

double drawing_dimtxt_scaled() { return ADS_tools_getvar_real("DIMTXT") * ADS_tools_getvar_real("DIMSCALE"); }
double drawing_dimgap_scaled() { return ADS_tools_getvar_real("DIMGAP") * ADS_tools_getvar_real("DIMSCALE"); }

GraphicsServices& graphics_services() {
    static GraphicsServices services;
    return services;
}

}  // namespace kv
