// The model's reset: one line per unit, in the order reset_all clears the
// tables, then the state that only a fresh module has.
#include "model/setup/state.h"

#include "model/dependency_levels.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/load_services.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/equal_value_links.h"
#include "model/objects/plane_chains.h"
#include "model/solver_warnings.h"
#include "model/value_records.h"
#include "model/value_tables.h"

namespace kv {

void reset_model_state() {
    reset_object_registry();
    reset_object_types();
    reset_value_tables();
    reset_text_frames();
    reset_entity_table();
    reset_current_model();
    reset_dependency_levels();
    reset_value_records();
    reset_solver_warnings();
    reset_evaluation();
    reset_change_marking();
    clear_part_origins();
    reset_active_tolerances();
    reset_equal_value_links();
}

}  // namespace kv
