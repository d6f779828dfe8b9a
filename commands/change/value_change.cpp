#include "commands/change/value_change.h"

namespace kv {

ValueChangeState& value_change_state() {
    static ValueChangeState state;
    return state;
}
void reset_value_change_state() { value_change_state() = ValueChangeState{}; }

}  // namespace kv
