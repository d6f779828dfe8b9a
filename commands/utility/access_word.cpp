// The password prompt and the check.
#include "commands/utility/access_word.h"

#include <algorithm>
#include <array>

#include "ads.h"
#include "foundation/settings/settings.h"

namespace kv {
namespace {

constexpr std::size_t kAnswerChars = 133;

}  // namespace

int check_access_word(std::string& answer) { return check_access_answer(answer); }

int ask_access_word() {
    std::array<char, kAnswerChars> typed{};
    const int status = host_getsecret("Enter password: ", typed.data());
    std::string answer(status == RTNORM ? typed.data() : "");
    std::fill(typed.begin(), typed.end(), '\0');
    return check_access_word(answer);
}

}  // namespace kv
