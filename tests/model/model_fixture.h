// Shared set-up of the model tests: every test starts from the state the
// module has after a reset, and helpers build small models.
#pragma once

#include <gtest/gtest.h>

#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/runtime/memory.h"
#include "model/dependency_levels.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/model_services.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/solver_warnings.h"
#include "model/value_tables.h"

namespace kv::test {

inline void reset_model_state() {
    mem_set_refusal({});
    mem_reset_failure();
    model_hooks() = ModelHooks{};
    reset_all();
    evaluators() = Evaluators{};
    warning_state().reset();
    set_registry_current_model(0);
    set_current_model(1);
    set_change_marking_active(0);
    change_marking_state() = ChangeMarkingState{};
    part_origin_state() = PartOriginState{};
    active_tolerances() = ActiveTolerances{};
    reset_geometry_tolerances();
    level_state().recursion_depth = 0;
    level_state().recursion_maximum = 0;
}

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override { reset_model_state(); }
    void TearDown() override { reset_model_state(); }
};

// Registers an object of the type in model 1 (no value record).
inline ObjectRef make_object(std::int32_t type, std::int32_t model = 1) {
    ObjectRef ref{model, next_serial(model), 0, 0, 0};
    register_object(&ref, make_name_record(ref, type));
    return ref;
}

// Parents given as a list, stored 1-based.
inline int define(ObjectRef object, std::int32_t code, std::initializer_list<ObjectRef> parents) {
    std::vector<ObjectRef> list{ObjectRef{}};
    list.insert(list.end(), parents.begin(), parents.end());
    return set_object_definition(object, code, static_cast<std::int32_t>(parents.size()),
                                 list.data());
}

}  // namespace kv::test
