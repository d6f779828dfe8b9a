// Numbered solver warnings: what an evaluator records when a construction
// cannot be built. The first warning of a pass declares every object of the
// current model valid, so the rest of the pass keeps stored geometry.
#pragma once

#include <cstdint>
#include <string>

#include "model/refs/object_ref.h"

namespace kv {

struct WarningState {
    std::int32_t count = 0;
    std::int32_t first_code = 0;
    double value = 0.0;  // the number the texts with a value show
    void reset() { *this = WarningState{}; }
};
WarningState& warning_state();
void reset_solver_warnings();

// 1 when recorded; code 0 resets; codes 1, 2 and 6 are never recorded (4 is
// recorded by a drawn segment whose ends cross over).
int record_warning(std::int32_t code, ObjectRef ref, double value);
std::int32_t warning_count();
std::int32_t first_warning();
// The text of a code, with the latest recorded value where the text shows one.
std::string warning_text(std::int32_t code);

}  // namespace kv
