// The fopen modes the host's file layer takes ("r", "wb", "a+", ...), shared
// by the host's own file operations and those of an external program.
#pragma once

#include <cstring>

namespace host {

inline bool file_mode_writes(const char* mode) {
    return std::strchr(mode, 'w') != nullptr || std::strchr(mode, 'a') != nullptr || std::strchr(mode, '+') != nullptr;
}

inline bool file_mode_valid(const char* mode) {
    if (mode == nullptr || std::strchr("rwa", mode[0]) == nullptr) return false;
    for (const char* p = mode + 1; *p != '\0'; ++p) {
        if (std::strchr("bt+", *p) == nullptr) return false;
    }
    return true;
}

}  // namespace host
