// The tiles of the dialogs as their "show" answer printed them.
#pragma once

#include <string>

#include "host/console/transcript.h"

namespace kvtest {

// The value of the tile as the last "show" printed it, with " (disabled)"
// added for a disabled tile; "<not shown>" when no line names it.
inline std::string shown_tile(const std::string& key) {
    std::string found = "<not shown>";
    const std::string head = " " + key + " ";
    for (const std::string& line : host::transcript()) {
        const auto at = line.find(head);
        if (at == std::string::npos) continue;
        const auto open = line.find("= \"", at);
        if (open == std::string::npos) continue;
        const auto close = line.find('"', open + 3);
        found = line.substr(open + 3, close - open - 3);
        if (line.find("(disabled)", close) != std::string::npos) found += " (disabled)";
    }
    return found;
}

}  // namespace kvtest
