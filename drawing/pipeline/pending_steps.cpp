// The table of the load steps still to come.
#include "drawing/pipeline/pending_steps.h"

namespace kv {

PendingLoadSteps& pending_load_steps() {
    static PendingLoadSteps steps;
    return steps;
}

void reset_pending_load_steps() { pending_load_steps() = PendingLoadSteps{}; }

}  // namespace kv
