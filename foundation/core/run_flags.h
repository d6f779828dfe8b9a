// Module-wide run flags that every run-time service reads: the abort flag that
// stops long loops and load steps, and the diagnostic error level (KVERROR).
// They live here, below the memory manager, so that an allocation failure can
// raise the abort flag without pulling in the host.
#pragma once

#include <cstdint>

namespace kv {

// 1 once a user break was seen or memory ran out; the break gates lower it.
std::int32_t abort_flag();
void set_abort_flag(std::int32_t value);

// KVERROR_LEVEL: 0 at load; -1 tags fetched messages with their number,
// 1 and above add detail to diagnostics, 3 and above enable the timing trace.
std::int32_t kverror_level();
void set_kverror_level(std::int32_t level);

// Both flags back to 0, as at module load.
void reset_run_flags();

}  // namespace kv
