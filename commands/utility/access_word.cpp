// The password prompt and the check.
#include "commands/utility/access_word.h"

#include "ads.h"
#include "foundation/settings/setting_prompts.h"
#include "foundation/settings/settings.h"

namespace kv {

int check_access_word(std::string& answer) { return check_access_answer(answer); }

int ask_access_word() {
    prompt_setting(999);
    return check_access_word(settings_state().access_answer);
}

}  // namespace kv
