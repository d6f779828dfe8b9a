// Keys and values of the tile that called a callback.
#include "commands/dialogs/dialog_keys.h"

#include <cstdlib>

namespace kv {

std::string calling_key(const ads_callback_packet* packet) {
    return packet != nullptr && packet->tile != nullptr ? std::string(packet->tile) : std::string();
}

bool key_begins_with(std::string_view key, std::string_view prefix) { return key.substr(0, prefix.size()) == prefix; }

int calling_value(const ads_callback_packet* packet) {
    if (packet == nullptr || packet->value == nullptr) return 0;
    return std::atoi(packet->value);
}

}  // namespace kv
