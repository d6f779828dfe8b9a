// The name record's one operation.
#include "model/refs/object_ref.h"

#include <cstddef>
#include <cstring>

namespace kv {

// Copies text into the fixed name field: null becomes an empty name, and longer text keeps its
// first 35 bytes plus the terminator.
void set_name_text(NameRecord* record, const char* text) {
    if (text == nullptr) text = "";
    std::size_t n = std::strlen(text);
    if (n >= sizeof(record->name)) n = sizeof(record->name) - 1;
    std::memcpy(record->name, text, n);
    record->name[n] = '\0';
}

}  // namespace kv
