// The transcript: every command the host runs (typed or sent by a module),
// with its tokens, and every line printed, in order. Tests compare it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

void transcript_append(std::string_view line);
const std::vector<std::string>& transcript();
void transcript_clear();

}  // namespace host
