// The text of a result-buffer item (rstring): a block of its own from
// malloc, as the caller may free it or hand it to ads_relrb.
#pragma once

#include <string_view>

namespace host {

// A copy of the text with its terminating zero; null when memory runs out.
char* new_item_string(std::string_view text);

}  // namespace host
