// Storage of the module-wide run flags.
#include "foundation/core/run_flags.h"

namespace kv {
namespace {

struct RunFlags {
    std::int32_t abort = 0;
    std::int32_t error_level = 0;
};

// The function-local static is built on the first call, so the flags can be used even while other
// files' static objects are still being initialised.
RunFlags& run_flags() {
    static RunFlags flags;
    return flags;
}

}  // namespace

std::int32_t abort_flag() { return run_flags().abort; }
void set_abort_flag(std::int32_t value) { run_flags().abort = value; }
std::int32_t kverror_level() { return run_flags().error_level; }
void set_kverror_level(std::int32_t level) { run_flags().error_level = level; }
// Assigning a fresh struct restores the member initialisers.
void reset_run_flags() { run_flags() = RunFlags{}; }

}  // namespace kv
