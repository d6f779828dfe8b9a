// The stand-ins of the later units. The error-level prompt (6) is answered
// here already, since KVERROR needs nothing else; the help stand-in hands
// file, topic and help command to the host as the help helper will.
#include "commands/utility/later_services.h"

#include <string>

#include "ads.h"
#include "foundation/messages/messages.h"
#include "foundation/paths/search_paths.h"
#include "foundation/runtime/console_output.h"
#include "foundation/runtime/host_release.h"
#include "foundation/runtime/run_flags.h"

namespace kv {
namespace {

// Only an RTNORM answer is stored, so a cancel or a bare Enter leaves the level as it was.
void error_level_prompt() {
    std::string prompt;
    format_message_int(46, kverror_level(), prompt);
    int level = 0;
    if (ads_getint(prompt.c_str(), &level) == RTNORM) set_kverror_level(level);
}

void prompt_setting_stand_in(int id) {
    if (id == 6) {
        error_level_prompt();
        return;
    }
    say_not_available(("Setting prompt " + std::to_string(id)).c_str());
}

int show_help_stand_in(int topic) {
    // Topics 101 to 103 choose a help command and carry no name; topics 2 to 8 carry a name with
    // command 0.
    const int command = topic == 101 ? 3 : topic == 102 ? 0x105 : topic == 103 ? 4 : 0;
    const int platform = platform_code();
    std::string file;
    if (platform == 2) {
        const int release = release_number();
        file = release == 12 ? "kvhelp.hlp" : release >= 13 ? "kvhelp.ahp" : "";
    } else if (platform == 3 || platform == 4 || platform == 95) {
        find_support_file(0, "koravix.hlp", file);
    }
    // Both tables are indexed by topic - 2 and must keep the same order and length: topic 4 reads
    // index 2, KVFREQQ or Frequent_Questions.
    static const char* const kDosTopics[] = {"KVCOLOR", "KVTIPS", "KVFREQQ", "KVSUPPORT", "KVTUTOR", "KVSET", "KVCEN"};
    static const char* const kTopics[] = {
        "Color_Settings", "Tips_For_Effective_Use",    "Frequent_Questions",         "Software_Support_Services",
        "Tutorial",       "Koravista_Settings_Dialog", "Koravista_CenterLine_Dialog"};
    std::string name;
    if (topic >= 2 && topic <= 8) name = platform == 2 ? kDosTopics[topic - 2] : kTopics[topic - 2];
    if (platform == 2 || platform == 3 || platform == 4 || platform == 95)
        ads_help(file.c_str(), name.c_str(), command);
    return 1;
}

LaterServices stand_ins() {
    // Filled by position in the field order of LaterServices. The three dialog slots share one
    // type, so swapping them would still compile.
    return {prompt_setting_stand_in,
            [] { say_not_available("The About dialog"); },
            [] { say_not_available("The colour dialog"); },
            [] { say_not_available("The guide dialog"); },
            [] { return 0; },
            show_help_stand_in};
}

}  // namespace

LaterServices& later_services() {
    // Built on the first call, so the table is ready whenever a unit installs its function, even
    // during static initialisation.
    static LaterServices services = stand_ins();
    return services;
}

// Replaces the whole table, so functions installed earlier are dropped and must be installed
// again.
void reset_later_services() { later_services() = stand_ins(); }

void say_not_available(const char* what) { print_text(std::string(what) + " is not available yet.\n"); }

}  // namespace kv
