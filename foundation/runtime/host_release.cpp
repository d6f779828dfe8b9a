// Release check, platform table and the version banner.
#include "foundation/runtime/host_release.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "foundation/core/console_output.h"
#include "foundation/core/run_flags.h"
#include "foundation/host_access/system_variables.h"
#include "foundation/messages/messages.h"

namespace kv {
namespace {

// Works out the host's release and platform from its system variables and prints the banner built
// on them. The results sit in one shared state: get_platform fills the platform part, while
// get_acad_version only returns its answer, which make_version_lines or set_release_number then
// stores. Until a positive release is stored, each check reads the host again and may repeat the
// refusal messages.
constexpr const char* kVersionText = "Koravista Version 3.0.5 Build 71 July 18, 1997";
constexpr const char* kNoticeText = "Koravista parametric dimension editing for part drawings";

struct ReleaseState {
    // Above 0 it is the answer get_acad_version gives at once, 0 makes it ask the host, and below
    // 0 it answers 0 without asking.
    std::int32_t release = 0;
    std::int32_t platform = 0;
    std::string platform_name;
    std::string use_line;
    std::int32_t banner_once = 1;
};

ReleaseState& release_state() {
    static ReleaseState state;
    return state;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

void get_platform() {
    struct PlatformRow {
        const char* marker;
        std::int32_t code;
        const char* name;  // null: the PLATFORM text itself
    };
    // Tried in this order: "Windows" alone must come after the fuller names.
    constexpr PlatformRow kPlatforms[] = {
        {"DOS", 2, "DOS"},         {"Windows NT", 4, "Windows NT"},  {"Windows Version 4", 95, "Windows 95"},
        {"Windows", 3, "Windows"}, {"Silicon Graphics", 1, nullptr},
    };
    ReleaseState& state = release_state();
    const std::string platform = ADS_tools_getvar_string("PLATFORM");
    state.platform = 0;
    state.platform_name = platform;
    // The first marker found wins: a text with "Windows NT" gets code 4 and never reaches the
    // plain "Windows" row with code 3. With no match the code stays 0 and the name is the host's
    // own text.
    for (const PlatformRow& row : kPlatforms) {
        if (!contains(platform, row.marker)) continue;
        state.platform = row.code;
        state.platform_name = row.name != nullptr ? row.name : platform;
        break;
    }
}

int get_acad_version() {
    ReleaseState& state = release_state();
    if (state.release > 0) return state.release;
    if (state.release < 0) return 0;
    const std::string acadver = ADS_tools_getvar_string("ACADVER");
    // Must run before the release tests, since the release 13 test reads the platform code and the
    // refusal line reads its name.
    get_platform();
    int release = 0;
    if (contains(acadver, "12")) {
        release = 12;
    } else if (contains(acadver, "13")) {
        release = 13;
        // Setting the release back to 0 here also brings on the general refusal line below, after
        // these two messages.
        if (state.platform != 1 && !contains(acadver, "13_c4")) {
            print_message(83, 1);
            print_message(84, 1);
            release = 0;
        }
    } else if (contains(acadver, "14")) {
        release = 14;
    }
    if (release == 0) {
        std::string line;
        insert_into_message(85, acadver, line);
        insert_into_message(0, state.platform_name, line);
        print_text(line + "\n");
    }
    return release;
}

void make_version_lines() {
    ReleaseState& state = release_state();
    // With a release already stored this does not read the platform, so the name used below is the
    // one an earlier get_platform left. Release 12 gets an empty use line.
    state.release = get_acad_version();
    char line[256];
    if (state.release == 13) {
        std::snprintf(line, sizeof line, "For use with AutoCAD R13_c4 for %s", state.platform_name.c_str());
        state.use_line = line;
    } else if (state.release == 14) {
        std::snprintf(line, sizeof line, "For use with AutoCAD R%d for %s", state.release, state.platform_name.c_str());
        state.use_line = line;
    } else {
        state.use_line.clear();
    }
}

void print_version_banner(int mode) {
    ReleaseState& state = release_state();
    const std::int32_t level = kverror_level();
    // The banner is armed again only by a call made here at level 0. At level 1, a first mode 1
    // call prints and a second stays silent; after a call at level 0, mode 1 prints once more.
    if (level == 0) state.banner_once = 1;
    bool show = mode == 3;
    if (!show && level != 0) {
        if (mode == 1) {
            show = state.banner_once == 1;
            state.banner_once = 0;
        } else {
            show = true;
        }
    }
    if (!show) return;
    make_version_lines();
    print_text(std::string(kVersionText) + "\n");
    print_text(state.use_line + "\n");
    // No line end follows, so the next text printed continues on this line.
    print_text(std::string(kNoticeText) + ": ");
}

std::int32_t release_number() { return release_state().release; }
void set_release_number(std::int32_t release) { release_state().release = release; }
std::int32_t platform_code() { return release_state().platform; }
// The reference is to the live state, so a later get_platform or reset changes what the caller
// sees.
const std::string& platform_name() { return release_state().platform_name; }
const std::string& use_line() { return release_state().use_line; }

const std::string& version_text() {
    static const std::string text = kVersionText;
    return text;
}

const std::string& notice_text() {
    static const std::string text = kNoticeText;
    return text;
}

void reset_host_release() { release_state() = ReleaseState{}; }

}  // namespace kv
