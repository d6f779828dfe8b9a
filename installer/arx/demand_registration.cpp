// The registry layout of the whole system: under HKEY_LOCAL_MACHINE
// "Software\KORA\Koravista\R3.0" and the product's component, the
// application "Koravista30" with its Groups, Commands, Loader and Name keys.
// Strings are stored as ordinary REG_SZ values, with their terminating NUL.
#include "installer/arx/demand_registration.h"

#include "installer/common/install_state.h"
#include "installer/common/install_text.h"

#include "ads.h"

#include <cstring>

namespace kvi {

namespace {

// Writes, deletes and reads back the registry keys through which the host finds the main module.
// Writing and removal both take the last component of the running host's product key and append it
// to the root below, so they reach the same keys only under the same product. Registering begins
// with a removal, which clears old values first. The lookup runs the other way: it takes the
// component from the host's CurVer value and derives the install directory from the stored module
// path.
constexpr const char* kRoot = "Software\\KORA\\Koravista\\R3.0";
constexpr const char* kApp = "Koravista30";

constexpr const char* kCommands[] = {
    "KVABOUT",   "KVANG",     "KVASGEO",  "KVASDIM",  "KVBLOCK",  "KVCEN",     "KVCOLOR", "KVCOM",
    "KVCONTENT", "KVDEMO",    "KVDIM",    "KVFREQQ",  "KVHELP",   "KVHOWHELP", "KVLEN",   "KVLENLO",
    "KVORIG",    "KVPOLY",    "KVRESALL", "KVRESCOL", "KVRESTOL", "KVRESVAR",  "KVSCALE", "KVSEARCH",
    "KVSET",     "KVSUPPORT", "KVTIPS",   "KVTUTOR",  "KVUSER",   "KVVAR",     "KVVER"};

// The last component of the product key with its backslash, or "".
std::string product_component() {
    // A key ending in "\Foo:1" gives "\Foo:1", ready to append to kRoot. A null key, one without a
    // backslash or one ending in a backslash gives "", which callers treat as failure before
    // touching the registry.
    const char* key = acrxProductKey();
    if (key == nullptr) return {};
    const char* slash = std::strrchr(key, '\\');
    return slash != nullptr && slash[1] != '\0' ? std::string(slash) : std::string();
}

void set_string(HKEY key, const char* name, const std::string& value) {
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const unsigned char*>(value.c_str()),
                   static_cast<std::uint32_t>(value.size() + 1));
}

// Opens the key if it already exists, so a repeated registration succeeds. On success the caller
// owns the handle and must close it.
bool create_key(HKEY parent, const std::string& sub, HKEY* out) {
    return RegCreateKeyExA(parent, sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, out,
                           nullptr) == ERROR_SUCCESS;
}

bool query_string(const std::string& key_path, const char* name, std::string& value) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    unsigned char buf[256];
    // Holds the buffer's capacity going in and the stored byte count coming out. A value over 256
    // bytes makes the query fail, and the caller's string stays unchanged.
    std::uint32_t size = sizeof buf;
    std::uint32_t type = 0;
    const long rc = RegQueryValueExA(key, name, nullptr, &type, buf, &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_SZ) return false;
    value.assign(reinterpret_cast<const char*>(buf), size);
    const auto nul = value.find('\0');
    if (nul != std::string::npos) value.erase(nul);
    return true;
}

}  // namespace

int write_registration(const std::string& install_dir) {
    const std::string component = product_component();
    if (component.empty()) return 3;
    const std::string root = kRoot + component;
    // Loaded at start-up as well as on a command, a proxy or a request.
    acrxRegisterApp(kLoadOnProxy | kLoadOnStartup | kLoadOnCommand | kLoadOnRequest, kApp, root.c_str(), 2);
    HKEY root_key = nullptr, app_key = nullptr;
    if (!create_key(HKEY_LOCAL_MACHINE, root, &root_key)) return 3;
    const bool app_ok = create_key(root_key, kApp, &app_key);
    // Closed before the result is tested, so both outcomes release it; app_key remains valid
    // without its parent.
    RegCloseKey(root_key);
    if (!app_ok) return 3;
    HKEY sub = nullptr;
    if (create_key(app_key, "Groups", &sub)) {
        set_string(sub, "KORA_Koravista", "KORA_Koravista");
        RegCloseKey(sub);
    }
    if (create_key(app_key, "Commands", &sub)) {
        // KVABOUT, for example, is stored as the value "KORA_KVABOUT" with the data "KVABOUT".
        for (const char* command : kCommands) set_string(sub, ("KORA_" + std::string(command)).c_str(), command);
        RegCloseKey(sub);
    }
    if (create_key(app_key, "Loader", &sub)) {
        set_string(sub, "MODULE", install_dir + "\\KORAVIX.ARX");
        RegCloseKey(sub);
    }
    if (create_key(app_key, "Name", &sub)) {
        set_string(sub, kApp, kApp);
        RegCloseKey(sub);
    }
    RegCloseKey(app_key);
    return 0;
}

int remove_registration() {
    const std::string component = product_component();
    if (component.empty()) return 2;
    acrxUnregisterApp(kApp);
    const std::string root = kRoot + component;
    const std::string app = root + "\\" + kApp;
    // Children come before parents, because Windows NT refuses to delete a key that still has
    // subkeys. Shared parents therefore survive while another product or component has keys there.
    const std::string keys[] = {
        app + "\\Commands",          app + "\\Groups", app + "\\Loader", app + "\\Name", app, root, kRoot,
        "Software\\KORA\\Koravista", "Software\\KORA"};
    bool last = false;
    // Each pass overwrites the result, so it reports only whether "Software\KORA" itself went;
    // earlier failures do not stop the loop.
    for (const auto& k : keys) last = RegDeleteKeyA(HKEY_LOCAL_MACHINE, k.c_str()) == ERROR_SUCCESS;
    return last ? 1 : 0;
}

int register_demand_load_r14(const std::string& install_dir) {
    remove_registration();
    return install_state().install_mode == 1 ? write_registration(install_dir) : 9;
}

int read_registered_install_dir_r14(std::string& dir) {
    std::string current;
    if (!query_string("Software\\Autodesk\\Autocad\\R14.0", "CurVer", current)) return 0;
    std::string module;
    if (!query_string(std::string(kRoot) + "\\" + current + "\\" + kApp + "\\Loader", "MODULE", module)) return 0;
    const int at = find_text_nocase(module, "koravix.arx");
    // For "C:\KV\KORAVIX.ARX" the match is at 6, and the first 5 characters give "C:\KV", without
    // the backslash. With no match, or one at 0, the whole value is returned.
    dir = at > 0 ? module.substr(0, static_cast<std::size_t>(at - 1)) : module;
    return 1;
}

}  // namespace kvi
