// The transcript is kept in memory for the session; the console may also
// mirror it to a file.
#include "host/console/transcript.h"

namespace host {
namespace {

std::vector<std::string>& lines() {
    static std::vector<std::string> all;
    return all;
}

}  // namespace

void transcript_append(std::string_view line) { lines().emplace_back(line); }
const std::vector<std::string>& transcript() { return lines(); }
void transcript_clear() { lines().clear(); }

}  // namespace host
