// What the entity functions remember between calls.
#pragma once

#include <string>

namespace host {

// The name given to the last anonymous block made through ads_entmake, which
// answers RTKWORD for it (read back the way ads_getinput reads a keyword).
const std::string& last_anonymous_block_name();

}  // namespace host
