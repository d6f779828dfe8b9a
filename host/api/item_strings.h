// The text of a result-buffer item (rstring): a block of its own from
// malloc, as the caller may free it or hand it to ads_relrb.
#pragma once

#include <string_view>

struct resbuf;

namespace host {

// A copy of the text with its terminating zero; null when memory runs out.
char* new_item_string(std::string_view text);

// A zeroed item of the type, as ads_newrb makes it, for the host's own list
// building: no trip through the API's entry point for every item.
resbuf* new_list_item(int type) noexcept;

}  // namespace host
