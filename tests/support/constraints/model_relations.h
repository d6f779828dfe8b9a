// What a constraint step leaves in the model, in a form two runs can be
// compared by: every registered object with its type, its construction and
// its members, in registry order, together with the step's counters and
// where the loop gates stand.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "constraints/driver/dimension_constraints.h"
#include "foundation/runtime/break_gates.h"
#include "model/object_registry.h"

namespace kvtest {

struct ModelRelations {
    std::int32_t result = 0;
    std::int32_t constraints = 0;
    std::int32_t gate_count = 0;
    std::int32_t last_site = 0;
    // Per object: serial, type, construction, then the member serials.
    std::vector<std::vector<std::int32_t>> objects;
    bool operator==(const ModelRelations&) const = default;
};

// The model as it stands, with the step's result.
inline ModelRelations model_relations(std::int32_t result) {
    ModelRelations m;
    m.result = result;
    m.constraints = kv::dimension_constraint_count();
    m.gate_count = kv::loop_gate_count();
    m.last_site = kv::last_loop_site();
    for (std::int32_t slot = 1; slot <= kv::registry_capacity(); ++slot) {
        const kv::RegistryEntry* e = kv::registry_entry(slot);
        if (e == nullptr || e->name.serial == 0) continue;
        std::vector<std::int32_t> row{e->name.serial, static_cast<std::int32_t>(e->name.type), e->name.construction};
        for (std::int32_t k = 1; k <= e->member_count; ++k) row.push_back(e->members[k].serial);
        m.objects.push_back(std::move(row));
    }
    return m;
}

}  // namespace kvtest
