// What a constraint step left behind, to hold the step's indexed walk
// against its walk over every candidate: the step's result, the relations
// counted, the loop gates passed, and every object of the model with its
// type, construction, members and feature mark in registry order.
#pragma once

#include <cstdint>
#include <vector>

#include "constraints/driver/dimension_constraints.h"
#include "foundation/runtime/break_gates.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/objects/construction_helpers.h"

namespace kvtest {

struct WalkOutcome {
    std::int32_t result = 0;
    std::int32_t relations = 0;
    std::int32_t gates = 0;
    std::int32_t last_site = 0;
    std::vector<std::vector<std::int32_t>> objects;
    bool operator==(const WalkOutcome&) const = default;
};

// Gates counted from zero, a break never pending.
inline void count_gates_from_zero() {
    kv::set_break_query({[] { return 0; }, [] { return 0; }});
    kv::reset_break_gates();
    kv::reset_user_break();
    kv::set_breaks_allowed(1);
    kv::dimension_constraint_count() = 0;
}

inline void stop_counting_gates() {
    kv::set_breaks_allowed(0);
    kv::set_break_query({});
    kv::reset_break_gates();
    kv::reset_user_break();
}

// Runs the step with the gates counted and reads what it left.
template <typename Step>
WalkOutcome run_counted(const Step& step) {
    count_gates_from_zero();
    WalkOutcome o;
    o.result = step();
    o.relations = kv::dimension_constraint_count();
    o.gates = kv::loop_gate_count();
    o.last_site = kv::last_loop_site();
    stop_counting_gates();
    std::int32_t cursor = 0;
    kv::ObjectRef x;
    while (kv::next_object_of_type(kv::ModelType::ANY_TYPE, &cursor, &x) != 0) {
        std::int32_t mark = 0;
        kv::get_feature_mark(x, &mark);
        std::vector<std::int32_t> row{x.serial, static_cast<std::int32_t>(kv::object_type(x)),
                                      kv::object_construction(x), mark};
        for (std::int32_t m = 1; m <= kv::member_count(x); ++m) row.push_back(kv::get_member(m, x).serial);
        o.objects.push_back(row);
    }
    return o;
}

}  // namespace kvtest
