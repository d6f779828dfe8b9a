// Host API: the registry. A file-backed store under the host's root with the
// keys and values a Windows registry would hold (REG_SZ, REG_DWORD), reached
// through the calls a Windows program uses, and the product key of the host.
#pragma once

#include <cstdint>

struct host_registry_key;
using HKEY = host_registry_key*;

// The predefined root keys.
inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000});
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001});
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002});
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(std::uintptr_t{0x80000003});

// Result codes.
inline constexpr long ERROR_SUCCESS = 0;
inline constexpr long ERROR_FILE_NOT_FOUND = 2;
inline constexpr long ERROR_ACCESS_DENIED = 5;
inline constexpr long ERROR_INVALID_HANDLE = 6;
inline constexpr long ERROR_INVALID_PARAMETER = 87;
inline constexpr long ERROR_MORE_DATA = 234;

// Value types.
inline constexpr std::uint32_t REG_NONE = 0;
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;

// Access rights: a key opened for reading only refuses changes.
inline constexpr std::uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr std::uint32_t KEY_SET_VALUE = 0x0002;
inline constexpr std::uint32_t KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr std::uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr std::uint32_t KEY_READ = 0x20019;
inline constexpr std::uint32_t KEY_WRITE = 0x20006;
inline constexpr std::uint32_t KEY_ALL_ACCESS = 0xF003F;

inline constexpr std::uint32_t REG_OPTION_NON_VOLATILE = 0;
inline constexpr std::uint32_t REG_CREATED_NEW_KEY = 1;
inline constexpr std::uint32_t REG_OPENED_EXISTING_KEY = 2;

// Key paths use backslashes and are compared case-insensitively. Every
// change is written to the store at once.
long RegOpenKeyExA(HKEY key, const char* subkey, std::uint32_t options, std::uint32_t sam, HKEY* result);
long RegCreateKeyExA(HKEY key, const char* subkey, std::uint32_t reserved, char* key_class, std::uint32_t options,
                     std::uint32_t sam, void* security, HKEY* result, std::uint32_t* disposition);
// With data null only the type and size are answered; a buffer too small
// answers ERROR_MORE_DATA with the size needed.
long RegQueryValueExA(HKEY key, const char* name, std::uint32_t* reserved, std::uint32_t* type, unsigned char* data,
                      std::uint32_t* size);
// REG_SZ data is stored as given: with or without its terminating NUL.
long RegSetValueExA(HKEY key, const char* name, std::uint32_t reserved, std::uint32_t type, const unsigned char* data,
                    std::uint32_t size);
long RegDeleteValueA(HKEY key, const char* name);
// Deletes a key that has no subkeys; a key with subkeys stays (ERROR_ACCESS_DENIED).
long RegDeleteKeyA(HKEY key, const char* subkey);
long RegCloseKey(HKEY key);

// The host's product key under HKEY_LOCAL_MACHINE (for example
// "Software\Autodesk\AutoCAD\R14.0\ACAD-1:409"); its last component is the
// current product value "CurVer" of the release key.
const char* acrxProductKey();

// Registration of an application for loading on demand: recorded under the
// product key's "Applications\<name>" with its load reasons and registry
// path. The host loads, at start, registered modules whose reasons include
// start-up (2), and on a command listed under "<path>\<name>\Commands" those
// with command invocation (4). Answer 1 on success, 0 on failure.
inline constexpr int kLoadOnProxy = 1;
inline constexpr int kLoadOnStartup = 2;
inline constexpr int kLoadOnCommand = 4;
inline constexpr int kLoadOnRequest = 8;
int acrxRegisterApp(int load_reasons, const char* logical_name, const char* registry_path, int registry_level);
int acrxUnregisterApp(const char* logical_name);
