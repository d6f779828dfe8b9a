// What the message table asks of the command layer: the user's command
// aliases put into every text it shows. The command layer installs it at the
// module's initialisation; until then every text keeps its built-in names.
#pragma once

#include <cstddef>
#include <string>

namespace kv {

struct MessageServices {
    // Replaces built-in names in the text by the user's aliases, keeping the
    // text within `limit` characters.
    void (*apply_aliases)(std::size_t limit, std::string& text) = [](std::size_t, std::string&) {};
};
MessageServices& message_services();

}  // namespace kv
