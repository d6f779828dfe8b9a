// The utility handlers. Most rebuild the command and keyword names first, so
// that the user's aliases show in what they print and accept.
#include "commands/utility/utility_commands.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "ads.h"
#include "commands/dialogs/centre_line_dialog.h"
#include "commands/dialogs/constraint_dialog.h"
#include "commands/dialogs/guide_dialog.h"
#include "commands/dialogs/settings_dialog.h"
#include "commands/text/alias_file.h"
#include "commands/text/command_names.h"
#include "commands/utility/access_word.h"
#include "foundation/core/console_output.h"
#include "foundation/core/run_flags.h"
#include "foundation/dialogs/about_dialog.h"
#include "foundation/dialogs/colour_dialog.h"
#include "foundation/dialogs/dialog_helpers.h"
#include "foundation/host_access/system_variables.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/messages/messages.h"
#include "foundation/paths/search_paths.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/host_release.h"
#include "foundation/runtime/options_timing.h"
#include "foundation/settings/setting_prompts.h"
#include "foundation/settings/settings.h"

namespace kv {
namespace {

constexpr int kAliasFileNotFound = 143;
constexpr int kAliasFileNotOpened = 144;

// Break sites of the loops of one command handler.
constexpr SiteId kEntityLoopSite = -9999;
constexpr SiteId kItemLoopSite = -9998;
constexpr std::int32_t kEntityListSite = 107;

// The id goes to prompt_setting unchanged, negative ones included, and the command ends with
// RTNORM whatever the user answered.
int prompt(int id) {
    load_command_names();
    prompt_setting(id);
    return RTNORM;
}

// A switch set to `value` and the settings file written, only when it
// changes: the file read first, so that the switch is compared with what
// the file holds.
int set_switch(std::int32_t SettingSwitches::*field, std::int32_t value) {
    load_command_names();
    read_settings_file();
    // A reference into the shared settings, not a copy, so the assignment below changes the active
    // settings before they are written. With cmd_kvasgeo1, a stored 0 becomes 1 and is written; a
    // stored 1 causes no write.
    std::int32_t& current = settings_state().active.switches.*field;
    if (current != value) {
        current = value;
        write_settings_file();
    }
    return RTNORM;
}

int help(int topic) {
    show_help(topic);
    return RTNORM;
}

// The names are rebuilt before the dialog opens, and the banner, when wanted, is printed before it
// too. The dialog's own result is dropped, so a cancelled dialog also ends in RTNORM.
int dialog(int (*open)(), bool banner) {
    load_command_names();
    if (banner) print_version_banner(1);
    open();
    return RTNORM;
}

void print_error_levels() {
    static const char* const kRule = "------------------------------------------\n";
    print_text(kRule);
    char line[64];
    // The width of 3 keeps the right border in line for levels of up to three characters, the sign
    // included: -1 prints as " -1".
    std::snprintf(line, sizeof line, "| KVERROR_LEVEL %3d                      |\n", kverror_level());
    print_text(line);
    print_text("|    0: Turn kverror off.                |\n");
    print_text("| 1, 2: displays warnings and can show.  |\n");
    print_text("|    1: shows extended data: I/O.        |\n");
    print_text("|    2: shows constraints made.          |\n");
    print_text("|    3: displays load process and time.  |\n");
    print_text("|   -1: Show prompt [ids].               |\n");
    print_text(kRule);
}

}  // namespace

int cmd_kvload() {
    // Only the three failure codes are reported; any other result ends the command without a
    // message.
    switch (write_alias_lisp()) {
        case -1: print_message(kAliasFileNotFound, 1); break;
        case -2: print_message(kAliasFileNotOpened, 1); break;
        case -3: print_text("KVCOM.LSP could not be opened for writing; it was not written.\n"); break;
        default: break;
    }
    return RTNORM;
}

int cmd_kvabout() {
    about_dialog();
    return RTNORM;
}
int cmd_kvcolor() { return dialog(colour_dialog, true); }
int cmd_kvcon() {
    // The lambda captures nothing, so it converts to the plain function pointer that dialog()
    // takes while fixing the argument at 1.
    return dialog([] { return constraint_dialog(1); }, true);
}
int cmd_kvset() { return dialog(settings_dialog, true); }
int cmd_kvcen() { return dialog(centre_line_dialog, false); }
int cmd_kvguide() {
    guide_dialog();
    return RTNORM;
}

int cmd_kvrescol() { return prompt(21); }
int cmd_kvrestol() { return prompt(22); }
int cmd_kvresvar() { return prompt(23); }
int cmd_kvresall() { return prompt(24); }

int cmd_kvasgeo0() { return set_switch(&SettingSwitches::assoc_flag, 0); }
int cmd_kvasgeo1() { return set_switch(&SettingSwitches::assoc_flag, 1); }
int cmd_kvasdim0() { return set_switch(&SettingSwitches::assoc_dims, 0); }
int cmd_kvasdim1() { return set_switch(&SettingSwitches::assoc_dims, 1); }
int cmd_kvuser0() { return set_switch(&SettingSwitches::user_text_flag, 0); }
int cmd_kvuser1() { return set_switch(&SettingSwitches::user_text_flag, 1); }

int cmd_kvasgeo() { return prompt(1); }
int cmd_kvasdim() { return prompt(2); }
int cmd_kvblock() { return prompt(3); }
int cmd_kvpoly() { return prompt(4); }
int cmd_kvuser() { return prompt(5); }
int cmd_kvlen() { return prompt(9); }
int cmd_kvlenlo() { return prompt(-9); }
int cmd_kvang() { return prompt(10); }
int cmd_kvscale() { return prompt(11); }
int cmd_kvdvars() { return prompt(102); }
int cmd_kvvar() { return prompt(7); }
int cmd_kvcom() { return prompt(8); }

int cmd_kvhelp() {
    // The text screen is brought up first, so that what follows is printed where the user can see
    // it.
    ads_textscr();
    prompt(90);
    print_version_banner(2);
    return RTNORM;
}

int cmd_kvcontent() { return help(101); }
int cmd_kvfreqq() { return help(4); }
int cmd_kvhowhelp() { return help(103); }
int cmd_kvsearch() { return help(102); }
int cmd_kvsupport() { return help(5); }
int cmd_kvtips() { return help(3); }
int cmd_kvtutor() { return help(6); }

int cmd_kvver() {
    print_version_banner(3);
    print_text("ACAD:" + ADS_tools_getvar_string("ACADPREFIX") + "\n");
    std::string home;
    // An answer of 0 means that no directory was found; the text then takes the place of the path
    // on the KORAPATH line.
    if (home_directory(home) == 0) home = "Koravista path not found";
    print_text("KORAPATH:" + home + "\n");
    return RTNORM;
}

int cmd_kverror() {
    // A wrong password and a cancelled prompt both give 0 and end the command here, before the
    // level is shown or can be changed.
    if (ask_access_word() == 0) return RTNORM;
    print_error_levels();
    // Called directly and not through prompt(), so the command names are not rebuilt here.
    prompt_setting(6);
    return RTNORM;
}

int cmd_kverrs() {
    print_text("Koravista errors\n");
    print_text("31: Dialog box file koravix.dcl missing.\n");
    print_text("32: Dialog box not loaded from koravix.dcl.\n");
    ads_textscr();
    return RTNORM;
}

// Walks the whole drawing and reads each entity's list without changing or printing anything. It
// runs only at level 1 or higher, so both 0 (off) and -1 return at once.
int cmd_kvtest() {
    if (kverror_level() < 1) return RTNORM;
    ads_name entity = {0, 0};
    // A null first argument asks for the first entity of the drawing. After that the same name is
    // both input and output, so each call steps on from the last entity until the answer is no
    // longer RTNORM.
    for (int found = ads_entnext(nullptr, entity); found == RTNORM; found = ads_entnext(entity, entity)) {
        if (check_loop_break(kEntityLoopSite) != 0) break;
        // The list belongs to this pass of the loop and is released at its end, under the same
        // site number. Leaving the outer loop between the two calls would leak it.
        resbuf* list = ADS_tools_entget(kEntityListSite, 0, entity);
        for (const resbuf* item = list; item != nullptr; item = item->rbnext) {
            // This break leaves only the item walk, so the list is still released below; the outer
            // loop goes on until its own check stops it.
            if (check_loop_break(kItemLoopSite) != 0) break;
        }
        ADS_tools_relrb(kEntityListSite, &list);
    }
    return RTNORM;
}

int cmd_kvtime() {
    // Any nonzero state counts as on and turns to 0; 0 turns to 1. The message reads the state
    // back, so it shows what is now in force.
    set_timing_enabled(timing_enabled() != 0 ? 0 : 1);
    print_text("kvtime: <" + std::to_string(timing_enabled()) + "> set");
    return RTNORM;
}

int cmd_kvmem() {
    ADS_tools_memory_report(2);
    return RTNORM;
}

}  // namespace kv
