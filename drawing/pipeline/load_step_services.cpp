// The dimension and constraint layers' slots of the load steps.
#include "drawing/pipeline/load_step_services.h"

namespace kv {

LoadDimensionServices& load_dimension_services() {
    static LoadDimensionServices services;
    return services;
}

void reset_load_dimension_services() { load_dimension_services() = LoadDimensionServices{}; }

LoadConstraintServices& load_constraint_services() {
    static LoadConstraintServices services;
    return services;
}

void reset_load_constraint_services() { load_constraint_services() = LoadConstraintServices{}; }

}  // namespace kv
