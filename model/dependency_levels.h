// Walks over the member graph: whether one object depends on another, the
// evaluation level of every object (the length of its longest member chain),
// the cycles met on the way, and the nesting counter of the getters.
#pragma once

#include <cstdint>

#include "foundation/core/memory.h"
#include "model/refs/object_ref.h"

namespace kv {

struct LevelState {
    std::int32_t levels_computed = 0;
    std::int32_t maximum_level = 0;
    std::int32_t cycle_count = 0;
    // Walk statics of the level walks and the cycle test.
    ObjectRef root{};
    std::int32_t root_cycle = 0;
    std::int32_t walk_depth = 0;
    std::int32_t deepest = 0;
    std::int32_t cycle_stop = 0;
    // Nesting of depends_on: 1 at load and never reset.
    std::int32_t dependency_nesting = 1;
    // Nesting of the evaluation getters.
    std::int32_t recursion_depth = 0;
    std::int32_t recursion_maximum = 0;
};
LevelState& level_state();

// Zeroes the maximum level and the cycle count (a new registry).
void reset_level_statistics();
// Clears the levels-computed flag and the walk statics (a registry reset).
void reset_level_walks();
// Everything back to the state at module load.
void reset_dependency_levels();

// The abort flag after a loop gate at the site: nonzero once the user broke off.
int poll_model_break(SiteId site);

int depends_on(ObjectRef object, ObjectRef target);

// Levels of every object, once per load. Shared sub-graphs are measured
// once and remembered; the chains through cycles are walked as they are met,
// so levels and the cycle count are those of the plain depth-first walk.
void compute_object_levels();
// The plain depth-first walk itself, exponential on shared sub-graphs; kept
// as the reference the remembered walk is checked against.
void compute_object_levels_literal();

int next_object_of_level(std::int32_t level, std::int32_t* cursor, ObjectRef* out);
// 1 when the walk from the object meets a cycle. Objects walked through
// without meeting one are not walked again within the search, so shared
// sub-graphs cost once; the answer and the cycle count are the plain
// walk's.
int is_on_cycle(ObjectRef object);
// The plain walk of every path, kept as the reference.
int is_on_cycle_literal(ObjectRef object);
void recursion_counter(std::int32_t mode, std::int32_t type);

}  // namespace kv
