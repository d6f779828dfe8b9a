// Shared set-up of the model tests: every test starts from the state the
// module has after a reset, and helpers build small models.
#pragma once

#include <gtest/gtest.h>

#include "foundation/core/memory.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/state.h"
#include "model/dependency_levels.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/load_services.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/services/services.h"
#include "model/setup/install.h"
#include "model/setup/state.h"
#include "model/solver_warnings.h"
#include "model/value_tables.h"

namespace kv::test {

// The model as the module loads it, with no other layer installed: a test
// puts its own fakes into the service slots.
inline void start_from_module_load() {
    reset_foundation_state();
    uninstall_foundation_services();
    uninstall_model_services();
    reset_model_state();
}

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override { start_from_module_load(); }
    void TearDown() override { start_from_module_load(); }
};

// Registers an object of the type in model 1 (no value record).
inline ObjectRef make_object(ModelType type, std::int32_t model = 1) {
    ObjectRef ref{model, next_serial(model), 0, 0, 0};
    register_object(&ref, make_name_record(ref, type));
    return ref;
}

// Parents given as a list, stored 1-based.
inline int define(ObjectRef object, std::int32_t code, std::initializer_list<ObjectRef> parents) {
    std::vector<ObjectRef> list{ObjectRef{}};
    list.insert(list.end(), parents.begin(), parents.end());
    return set_object_definition(object, code, static_cast<std::int32_t>(parents.size()), list.data());
}

}  // namespace kv::test
