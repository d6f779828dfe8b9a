// The 55 rows and their definition with the host.
#include "commands/module/command_table.h"

#include "ads.h"
#include "commands/dialogs/demo_dialog.h"
#include "commands/loop/origin_command.h"
#include "commands/loop/pick_loop.h"
#include "commands/module/database_command.h"
#include "commands/selection/selection_commands.h"
#include "commands/utility/utility_commands.h"
#include "dimensions/styles/dimension_defaults.h"
#include "foundation/core/console_output.h"
#include "foundation/core/run_flags.h"
#include "foundation/runtime/host_release.h"
#include "foundation/settings/setting_prompts.h"
#include "model/entity_table.h"

namespace kv {
namespace {

// A diagnostic: reads the release and the host's dimension variables again.
int cmd_kvdimstyle() {
    // Below error level 1 the command does nothing, yet it still answers RTNORM like any other
    // command.
    if (kverror_level() < 1) return RTNORM;
    set_release_number(get_acad_version());
    sync_dimension_variables(5);
    return RTNORM;
}

// One row a command, in the order of the command codes.
// clang-format off
constexpr std::array<CommandEntry, kCommandCount> kTable = {{
    {"C:kvdim", cmd_kvdim},
    {"C:kvdimm", cmd_kvdimm},
    {"C:kvorig", cmd_kvorig},
    {"C:kvorder", cmd_kvorder},
    {"C:kvref", cmd_kvref},
    {"C:kvunref", cmd_kvunref},
    {"C:kvprop", cmd_kvprop},
    {"C:kvunprop", cmd_kvunprop},
    {"C:kvdatabase", cmd_kvdatabase},
    {"C:kvload", cmd_kvload},
    {"C:kvdemo", cmd_kvdemo},
    {"C:kvabout", cmd_kvabout},
    {"C:kvset", cmd_kvset},
    {"C:kvcolor", cmd_kvcolor},
    {"C:kvrescol", cmd_kvrescol},
    {"C:kvcontent", cmd_kvcontent},
    {"C:kvfreqq", cmd_kvfreqq},
    {"C:kvhowhelp", cmd_kvhowhelp},
    {"C:kvsearch", cmd_kvsearch},
    {"C:kvsupport", cmd_kvsupport},
    {"C:kvtips", cmd_kvtips},
    {"C:kvtutor", cmd_kvtutor},
    {"C:kvrestol", cmd_kvrestol},
    {"C:kvresvar", cmd_kvresvar},
    {"C:kvresall", cmd_kvresall},
    {"C:kvasgeo0", cmd_kvasgeo0},
    {"C:kvasgeo1", cmd_kvasgeo1},
    {"C:kvasgeo", cmd_kvasgeo},
    {"C:kvasdim0", cmd_kvasdim0},
    {"C:kvasdim1", cmd_kvasdim1},
    {"C:kvasdim", cmd_kvasdim},
    {"C:kvblock", cmd_kvblock},
    {"C:kvpoly", cmd_kvpoly},
    {"C:kvuser1", cmd_kvuser1},
    {"C:kvuser0", cmd_kvuser0},
    {"C:kvuser", cmd_kvuser},
    {"C:kvlen", cmd_kvlen},
    {"C:kvlenlo", cmd_kvlenlo},
    {"C:kvang", cmd_kvang},
    {"C:kvscale", cmd_kvscale},
    {"C:kvhelp", cmd_kvhelp},
    {"C:kvcom", cmd_kvcom},
    {"C:kvcen", cmd_kvcen},
    {"C:kvvar", cmd_kvvar},
    {"C:kvver", cmd_kvver},
    {"C:kvdvars", cmd_kvdvars},
    {"C:kverror", cmd_kverror},
    {"C:kverrs", cmd_kverrs},
    {"C:kvdimstyle", cmd_kvdimstyle},
    {"C:kvtest", cmd_kvtest},
    {"C:kvguide", cmd_kvguide},
    {"C:kvcon", cmd_kvcon},
    {"C:kvtime", cmd_kvtime},
    {"C:kvlist", cmd_kvlist},
    {"C:kvmem", cmd_kvmem},
}};
// clang-format on

}  // namespace

const std::array<CommandEntry, kCommandCount>& command_table() { return kTable; }

int register_commands() {
    // Comes before the first ads_defun, so no command can run on model state left from earlier.
    reset_all();
    for (int code = 0; code < kCommandCount; ++code) {
        // The row index becomes the function code, so the order of kTable decides which handler a
        // code stands for: code 2 is KVORIG. Moving a row changes its code.
        if (ads_defun(kTable[static_cast<std::size_t>(code)].name, static_cast<short>(code)) != RTNORM) return RTERROR;
    }
    return RTNORM;
}

int unregister_commands() {
    for (int code = 0; code < kCommandCount; ++code) {
        // The answers are ignored, so every row is tried even when register_commands stopped part
        // of the way.
        ads_undef(kTable[static_cast<std::size_t>(code)].name, static_cast<short>(code));
    }
    return RTNORM;
}

int run_settings_choice(int choice) {
    // Turns a menu choice into a row of kTable; entry 0 only fills the place below choice 1.
    // Choice 2 gives row 12, KVSET, and choice 6 gives row 43, KVVAR. These numbers must be
    // adjusted whenever rows of kTable move.
    static constexpr int kRows[] = {0, 0, 12, 2, 13, 11, 43};
    if (choice >= 1 && choice <= 6) {
        print_text("\n");
        // The handler is called directly, not through the host. Its result is dropped, so 1 means
        // the choice was known, not that the command succeeded.
        kTable[static_cast<std::size_t>(kRows[choice])].handler();
        return 1;
    }
    // This choice has no row in kTable and goes straight to prompt_setting.
    if (choice == 91) {
        print_text("\n");
        prompt_setting(91);
        return 1;
    }
    return 0;
}

}  // namespace kv
