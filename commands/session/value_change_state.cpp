/*
 * Keeps one process-wide ValueChangeState, built on first use and reset in place.
 */
#include "commands/session/value_change_state.h"

namespace kv {

ValueChangeState& value_change_state() {
    static ValueChangeState state;
    return state;
}
void reset_value_change_state() { value_change_state() = ValueChangeState{}; }

}  // namespace kv
