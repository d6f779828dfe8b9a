#include "commands/change/value_limit.h"

namespace kv {

WorkingValueList& working_values() {
    static WorkingValueList state;
    return state;
}
void reset_working_values() { working_values() = WorkingValueList{}; }

}  // namespace kv
