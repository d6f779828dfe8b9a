// What a constraint step left behind, to hold the step's indexed walk
// against its walk over every candidate: the step's result, the relations
// counted, the loop gates passed, and every object of the model with its
// type, construction, members and feature mark in registry order.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "constraints/constraint_count.h"
#include "constraints/curves/curve_list.h"
#include "foundation/core/run_flags.h"
#include "foundation/runtime/break_gates.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/objects/arc_objects.h"
#include "model/objects/construction_helpers.h"

namespace kvtest {

struct WalkOutcome {
    std::int32_t result = 0;
    std::int32_t relations = 0;
    std::int32_t gates = 0;
    std::int32_t last_site = 0;
    // Per object: serial, type, construction, feature mark, then the member
    // serials.
    std::vector<std::vector<std::int32_t>> objects;
    bool operator==(const WalkOutcome&) const = default;
};

// The model as it stands after a step that answered `result`, with the
// counters as the step left them.
inline WalkOutcome outcome_of(std::int32_t result) {
    WalkOutcome o;
    o.result = result;
    o.relations = kv::dimension_constraint_count();
    o.gates = kv::loop_gate_count();
    o.last_site = kv::last_loop_site();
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
    const std::int32_t result = step();
    WalkOutcome o = outcome_of(result);
    stop_counting_gates();
    return o;
}

// Runs the step with a user break answered at the given poll of the break
// query (none when 0) and reads what it left.
template <typename Step>
WalkOutcome run_breaking_at(std::int32_t break_at_poll, const Step& step) {
    kv::reset_break_gates();
    kv::reset_user_break();
    std::int32_t polls = 0;
    kv::set_breaks_allowed(break_at_poll > 0 ? 1 : 0);
    kv::set_break_query({[&] { return ++polls == break_at_poll ? 1 : 0; }, [] { return 0; }});
    kv::dimension_constraint_count() = 0;
    const std::int32_t result = step();
    WalkOutcome o = outcome_of(result);
    kv::set_break_query({});
    kv::set_abort_flag(0);
    kv::set_breaks_allowed(0);
    return o;
}

// The member serials of the centre point of each arc of the list, in list
// order.
inline std::vector<std::vector<std::int32_t>> arc_centre_members(const kv::CurveList& list) {
    std::vector<std::vector<std::int32_t>> out;
    for (std::int32_t i = 1; i <= list.count(); ++i) {
        if (kv::object_type(list.at(i)) != kv::ModelType::ARC) continue;
        const kv::ObjectRef c = kv::arc_centre_point(list.at(i));
        std::vector<std::int32_t> members;
        for (std::int32_t m = 1; m <= kv::member_count(c); ++m) members.push_back(kv::get_member(m, c).serial);
        out.push_back(members);
    }
    return out;
}

// The indexed walk left what the walk over every candidate left.
inline void expect_same_outcome(const WalkOutcome& indexed, const WalkOutcome& every) {
    EXPECT_EQ(indexed.result, every.result);
    EXPECT_EQ(indexed.relations, every.relations);
    EXPECT_EQ(indexed.gates, every.gates);
    EXPECT_EQ(indexed.last_site, every.last_site);
    EXPECT_TRUE(indexed.objects == every.objects) << "the relations made differ";
}

}  // namespace kvtest
