// The text that ads_getinput hands back: the last keyword or arbitrary
// answer a prompt took, or a name a host call answered with RTKWORD (the
// name of an anonymous block that entmake just defined).
#pragma once

#include <string>

namespace host {

void set_input_result(std::string text);

}  // namespace host
