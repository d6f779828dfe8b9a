// What the setting prompts ask of other units: the two keyword menus with the
// user's aliases and the matching of a typed keyword (command layer), running
// a command of the commands menu (command layer). Each owner installs its
// answer at the module's initialisation; until then the defaults answer with
// the built-in names and run nothing.
#pragma once

#include <cstring>
#include <string>

namespace kv {

inline constexpr const char* kVariablesMenu = "/kvasGeo/kvasDim/kvBlock/kvPoly/kvUser/kvLen/kvAng/kvSCale/? ";
inline constexpr const char* kCommandsMenu = "/kvDim/kvSet/kvOrig/kvColor/kvAbout/kvVar/? ";

struct SettingServices {
    // The menu texts as the command layer keeps them, aliases applied.
    std::string (*variables_menu_text)() = [] { return std::string(kVariablesMenu); };
    std::string (*commands_menu_text)() = [] { return std::string(kCommandsMenu); };
    // 0 when the typed keyword names the built-in name (or its alias).
    int (*keyword_matches)(const char* typed, const char* name) = [](const char* typed, const char* name) {
        return std::strcmp(typed, name);
    };
    // The command layer's run_settings_choice: KVDIM, KVSET, KVORIG, KVCOLOR,
    // KVABOUT or KVVAR for 1 to 6.
    int (*run_command)(int choice) = [](int) { return 0; };
};
SettingServices& setting_services();

}  // namespace kv
