// The host as the module finds it after installation: a file root of the
// test's own, the host's product key and the module's loader key in the
// registry, and the module's folder C:\KORA; and the whole-file reads and
// writes the tests of the module's files use there.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "host/files/path_map.h"
#include "host/registry/registry_store.h"
#include "host_files.h"
#include "host_registry.h"

namespace kvtest {

inline void set_registry_string(const char* key_path, const char* name, const char* value) {
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, key_path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const unsigned char*>(value),
                   static_cast<std::uint32_t>(std::strlen(value) + 1));
    RegCloseKey(key);
}

inline void install_module_home(const std::filesystem::path& root) {
    host::set_root(root);
    host::reset_registry();
    set_registry_string("Software\\Autodesk\\Autocad\\R14.0", "CurVer", "ACAD-1:409");
    set_registry_string("Software\\KORA\\Koravista\\R3.0\\ACAD-1:409\\Koravista30\\Loader", "MODULE",
                        "C:\\KORA\\koravix.arx");
    host_mkdir("C:\\KORA");
}

// Writes or reads a file by its Windows-style path under the host's root.
inline bool write_host_file(const char* path, const std::string& bytes) {
    std::FILE* f = host_fopen(path, "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

inline std::string read_host_file(const char* path) {
    std::string bytes;
    if (std::FILE* f = host_fopen(path, "rb")) {
        for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) bytes += static_cast<char>(c);
        std::fclose(f);
    }
    return bytes;
}

}  // namespace kvtest
