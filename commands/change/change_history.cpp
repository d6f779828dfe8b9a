#include "commands/change/change_history.h"

namespace kv {

ChangeHistory& change_history() {
    static ChangeHistory state;
    return state;
}
void reset_change_history() { change_history() = ChangeHistory{}; }

}  // namespace kv
