// How the command layer's dialog callbacks tell their tiles apart: the
// calling tile's key, compared exactly for named tiles and by its beginning
// for numbered families of tiles ("con" and an option number, the feature
// tiles).
#pragma once

#include <string>
#include <string_view>

#include "host/include/ads_dialogs.h"

namespace kv {

// The key of the tile that called; empty for a packet without one.
std::string calling_key(const ads_callback_packet* packet);
// True when the key begins with the given text.
bool key_begins_with(std::string_view key, std::string_view prefix);
// The calling tile's value read as an integer the way the dialog platform
// hands toggles over ("1", "0"); 0 for text that is not a number.
int calling_value(const ads_callback_packet* packet);

}  // namespace kv
