// The command-line side of the settings: one prompt per setting with its
// limits, the variables and commands menus, the resets and the listings.
// Prompts change the active copy at once and rewrite kvset.dat from it.
#include "foundation/settings/setting_prompts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "foundation/colours/colours.h"
#include "foundation/core/console_output.h"
#include "foundation/core/run_flags.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/messages/messages.h"
#include "foundation/settings/setting_services.h"
#include "foundation/settings/settings.h"
#include "foundation/units/units.h"
#include "host/include/ads_input.h"
#include "host/include/ads_output.h"

namespace kv {
namespace {

constexpr double kSmallestLength = 1e-8;
constexpr std::size_t kAnswerChars = 133;  // what the host writes at most
constexpr const char* kAccessPrompt = "Enter password: ";

enum class Input { Switch, Integer, Real };

// The prompts that ask for one value: the message that shows the current
// value and what kind of answer is accepted.
struct ValuePrompt {
    int id;
    int message;
    Input input;
};
constexpr ValuePrompt kValuePrompts[] = {
    {1, 41, Input::Switch}, {2, 42, Input::Switch},   {3, 43, Input::Switch},  {4, 44, Input::Switch},
    {5, 45, Input::Switch}, {102, 51, Input::Switch}, {6, 46, Input::Integer}, {271, 108, Input::Integer},
    {9, 47, Input::Real},   {-9, 48, Input::Real},    {10, 49, Input::Real},   {11, 50, Input::Real},
};

// The setting a real prompt asks for, and its command (named in refusals).
struct RealPrompt {
    RealSetting setting;
    const char* name;
};
RealPrompt real_prompt(int id) {
    switch (id) {
        case 9: return {RealSetting::UpperLength, "KVLEN"};
        case -9: return {RealSetting::LowerLength, "KVLENLO"};
        case 10: return {RealSetting::Angle, "KVANG"};
        default: return {RealSetting::DraftScale, "KVSCALE"};
    }
}

const ValuePrompt* value_prompt(int id) {
    for (const auto& p : kValuePrompts)
        if (p.id == id) return &p;
    return nullptr;
}

std::int32_t* switch_of(int id) {
    SettingSwitches& s = settings_state().active.switches;
    switch (id) {
        case 1: return &s.assoc_flag;
        case 2: return &s.assoc_dims;
        case 3: return &s.block_flag;
        case 4: return &s.polyl_flag;
        case 5: return &s.user_text_flag;
        case 102: return &s.use_autocad_variables;
        default: return nullptr;
    }
}

int precision() { return units_state().decimal_precision; }

int current_integer(int id) {
    if (const std::int32_t* s = switch_of(id)) return *s;
    return id == 6 ? kverror_level() : settings_state().dimdec_value;
}

double current_real(int id) {
    const GeometryTolerances& tol = geometry_tolerances();
    switch (id) {
        case 9: return tol.up_length;
        case -9: return tol.lo_length;
        case 10: return settings_state().active.angle_tol;
        default: return settings_state().active.draft_scale;
    }
}

// Ends a prompt that was not answered with a value.
void stop(int status) { settings_state().prompt_status = status == RTCAN ? 1 : 2; }

void refuse(int message) {
    print_text("\n");
    print_message(message, 1);
}

void refuse(const char* name, const char* why) { print_text(std::string("\n") + name + ": " + why + ".\n"); }

void take_integer(int id, int value) {
    if (std::int32_t* s = switch_of(id)) {
        *s = value;
    } else if (id == 6) {
        set_kverror_level(value);
    } else {
        settings_state().dimdec_value = value;
    }
}

void take_real(int id, double value) {
    GeometryTolerances& tol = geometry_tolerances();
    ActiveSettings& active = settings_state().active;
    switch (id) {
        case 9: tol.up_length = std::max(value, tol.lo_length); break;
        case -9:
            tol.lo_length = std::max(value, kSmallestLength);
            if (tol.lo_length > tol.up_length) {
                tol.up_length = tol.lo_length;
                print_message_with_real(54, 0, tol.lo_length, precision());
            }
            break;
        case 10:
            // 0 keeps the angle: the inference cannot work without one.
            if (value > 0.0) {
                active.angle_tol = value;
                tol.angle_sine = std::sin(value * std::numbers::pi / 180.0);
            }
            break;
        default: active.draft_scale = value; break;
    }
}

// Asks until the answer is acceptable; false when it was not a value.
bool ask_value(const ValuePrompt& p) {
    std::string prompt;
    if (p.input == Input::Real) {
        format_message_real(p.message, current_real(p.id), precision(), prompt);
    } else {
        format_message_int(p.message, current_integer(p.id), prompt);
    }
    for (;;) {
        if (p.input == Input::Real) {
            ads_real value = 0.0;
            const int status = ads_getreal(prompt.c_str(), &value);
            if (status != RTNORM) {
                stop(status);
                return false;
            }
            if (std::isfinite(value) && value < 0.0) {
                refuse(53);
                continue;
            }
            // 0 is taken for every real (KVANG then keeps its angle).
            const RealPrompt real = real_prompt(p.id);
            if (const char* why = value == 0.0 ? nullptr : real_setting_refusal(real.setting, value)) {
                refuse(real.name, why);
                continue;
            }
            take_real(p.id, value == 0.0 ? 0.0 : value);
        } else {
            int value = 0;
            const int status = ads_getint(prompt.c_str(), &value);
            if (status != RTNORM) {
                stop(status);
                return false;
            }
            if (p.input == Input::Switch && value != 0 && value != 1) {
                refuse(52);
                continue;
            }
            take_integer(p.id, value);
        }
        return true;
    }
}

// The keyword list of a menu text: without its leading "/", the other "/"
// become blanks.
std::string keyword_list(const std::string& menu) {
    if (menu.empty() || menu.front() != '/') return menu;
    std::string list = menu.substr(1);
    std::replace(list.begin(), list.end(), '/', ' ');
    return list;
}

// Shows the menu and acts on each keyword until the user answers otherwise
// (an empty answer is refused by the host, so in practice until a cancel).
void run_menu(std::string (*menu_text)(), void (*choice)(const char*)) {
    for (;;) {
        const std::string menu = menu_text();
        const std::string keywords = keyword_list(menu);
        ads_initget(RSG_NONULL | RSG_OTHER, keywords.c_str());
        char answer[kAnswerChars] = {};
        const int status = ads_getkword(menu.c_str(), answer);
        if (status != RTNORM) return stop(status);
        choice(answer);
    }
}

void wipe(char* text, std::size_t size) {
    volatile char* p = text;
    for (std::size_t i = 0; i < size; ++i) p[i] = 0;
}

// The developer access prompt. The answer is kept only for the check, which
// wipes it; it is never shown. An answer longer than the slot is dropped.
void ask_access_word() {
    std::string& kept = settings_state().access_answer;
    std::fill(kept.begin(), kept.end(), '\0');
    kept.clear();
    kept.reserve(kAccessAnswerChars + 1);  // assigned in place below
    char answer[kAnswerChars] = {};
    // The host reads the answer without showing it or keeping it.
    const int status = host_getsecret(kAccessPrompt, answer);
    if (status != RTNORM) {
        stop(status);
    } else if (std::strlen(answer) <= kAccessAnswerChars) {
        kept.assign(answer);
    }
    wipe(answer, sizeof answer);
}

struct MenuEntry {
    const char* name;
    int action;
};

}  // namespace

void prompt_setting(int id) {
    read_settings_file();
    SettingsState& state = settings_state();
    state.prompt_status = 0;
    state.changed = 0;
    if (const ValuePrompt* p = value_prompt(id)) {
        if (!ask_value(*p)) return;
        state.changed = 1;
        write_settings_file();
        return;
    }
    switch (id) {
        case 7: run_menu(setting_services().variables_menu_text, variables_menu_choice); break;
        case 8: run_menu(setting_services().commands_menu_text, commands_menu_choice); break;
        case 21:
            reset_colours();
            print_message(37, 1);
            break;
        case 22:
            reset_settings_file(1);
            print_message(38, 1);
            break;
        case 23:
            reset_settings_file(3);
            print_message(39, 1);
            break;
        case 24:
            reset_colours();
            reset_settings_file(3);
            print_message(40, 1);
            break;
        case 90:
        case 91:
        case 92: show_listing(id); break;
        case 999: ask_access_word(); break;
        default: break;
    }
}

void variables_menu_choice(const char* keyword) {
    static constexpr MenuEntry entries[] = {{"kvasGeo", 1}, {"kvasDim", 2}, {"kvBlock", 3}, {"kvPoly", 4},
                                            {"kvUser", 5},  {"kvLen", 9},   {"kvAng", 10},  {"kvSCale", 11}};
    for (const auto& e : entries) {
        if (setting_services().keyword_matches(keyword, e.name) == 0) return prompt_setting(e.action);
    }
    if (setting_services().keyword_matches(keyword, "?") == 0) show_listing(92);
}

void commands_menu_choice(const char* keyword) {
    static constexpr MenuEntry entries[] = {{"kvDim", 1},   {"kvSet", 2},   {"kvOrig", 3},
                                            {"kvColor", 4}, {"kvAbout", 5}, {"kvVar", 6}};
    for (const auto& e : entries) {
        if (setting_services().keyword_matches(keyword, e.name) == 0) {
            setting_services().run_command(e.action);
            return;
        }
    }
    if (setting_services().keyword_matches(keyword, "?") == 0) show_listing(91);
}

void show_listing(int which) {
    switch (which) {
        case 90:
            ads_textpage();
            list_commands(2);
            list_settings();
            break;
        case 91:
            ads_textscr();
            print_text("\n");
            list_commands(1);
            break;
        case 92:
            ads_textscr();
            print_text("\n");
            list_settings();
            break;
        default: break;
    }
}

void list_commands(int mode) {
    for (int n = 56; n <= 63; ++n) print_message(n, 1);
    if (mode != 2) return;
    for (int n : {64, 147, 148, 149, 154, 155, 65, 66, 67, 68, 69}) print_message(n, 1);
}

void list_settings() {
    read_settings_file();
    const SettingSwitches& s = settings_state().active.switches;
    print_message(70, 1);
    const std::int32_t switches[] = {s.assoc_flag, s.assoc_dims, s.block_flag, s.polyl_flag, s.user_text_flag};
    for (int i = 0; i < 5; ++i) print_message_with_int(71 + i, 1, switches[i]);
    print_message(76, 1);
    print_message_with_real(77, 1, geometry_tolerances().up_length, precision());
    print_message_with_real(78, 1, settings_state().active.angle_tol, precision());
}

}  // namespace kv
