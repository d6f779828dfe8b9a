// The dimension layer's answers put into the service slots of the layers
// below. The dimension variables and equal-value links of the model's
// dimension services are installed here as those units are built.
#include "dimensions/services.h"

#include "dimensions/helpers/dimension_helpers.h"
#include "dimensions/points/definition_points.h"
#include "dimensions/records/dimension_lookups.h"
#include "dimensions/records/equal_links.h"
#include "dimensions/styles/current_dimension.h"
#include "dimensions/styles/dimension_variables.h"
#include "dimensions/units/dimension_units.h"
#include "model/services/dimension_services.h"

namespace kv {

void install_dimensions_services() {
    install_unit_services();
    install_dimension_variable_services();
    dimension_services().set_current_dimension = set_current_dimension;
    dimension_services().follow_equal_links = follow_equal_links;
}

void uninstall_dimensions_services() {}

}  // namespace kv
