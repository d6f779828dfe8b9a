// What a value change does to the model: back to the saved geometry, the
// item given its new value (and its secondary value in the same ratio), everything evaluated
// again.
#pragma once

#include <cstdint>

#include "model/evaluation.h"
#include "model/solver_warnings.h"
#include "model/value_records.h"
#include "model/value_tables.h"

namespace kv::test {

// The first warning the evaluation recorded, 0 for none.
inline std::int32_t change_value(ObjectRef item, double v) {
    restore_all_geometry();
    ValueRecord r;
    get_dimension_value(&item, &r);
    // The secondary value keeps its ratio to the value (a diameter's
    // radius, an angle's degrees).
    r.secondary_value = r.value != 0.0 ? v * (r.secondary_value / r.value) : v;
    r.value = v;
    set_dimension_value(&item, &r);
    record_warning(0, ObjectRef{}, 0.0);
    init_model_objects();
    return warning_count() > 0 ? first_warning() : 0;
}

}  // namespace kv::test
