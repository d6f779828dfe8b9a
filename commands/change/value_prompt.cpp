#include "commands/change/value_prompt.h"

namespace kv {

ValuePromptState& value_prompt_state() {
    static ValuePromptState state;
    return state;
}
void reset_value_prompt_state() { value_prompt_state() = ValuePromptState{}; }

}  // namespace kv
