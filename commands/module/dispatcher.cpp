// Dispatch of one command, in the order the command layer relies on: the code,
// the dialog file, the kind, the release, the bracket, the handler, the end.
#include "commands/module/dispatcher.h"

#include "ads.h"
#include "commands/flags/command_layer_state.h"
#include "commands/module/command_table.h"
#include "foundation/core/memory.h"
#include "foundation/dialogs/dialog_file.h"
#include "foundation/editing/editing_bracket.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/runtime/host_release.h"
#include "model/entity_table.h"

namespace kv {
namespace {

constexpr std::int32_t kArgumentListSite = 102;

}  // namespace

ModelCommandFrame& model_command_frame() {
    static ModelCommandFrame frame;
    return frame;
}

int set_command_kind(int code) {
    command_layer_state().utility_command = code >= kModelCommandCount ? 1 : 0;
    return command_layer_state().utility_command;
}

int dispatch_command() {
    const int code = ads_getfuncode();
    if (code < 0 || code >= kCommandCount) {
        ads_fail("Received nonexistent function code.");
        reset_all();
        return RTERROR;
    }
    make_dialog_file();
    const bool model = set_command_kind(code) == 0;
    const int release = get_acad_version();
    set_release_number(release);
    if (release <= 0) {
        ads_retvoid();
        return RTNORM;
    }
    const ModelCommandFrame& frame = model_command_frame();
    if (model) edit_bracket(1);
    CommandLayerState& state = command_layer_state();
    state.setup_done = 0;
    state.model_loaded = 0;
    state.selection_taken = 0;
    if (model) {
        frame.clear_polyline_names();
        mem_reset_failure();
    }
    // The argument list belongs to the host, whose release guard makes the
    // counted release of it harmless; it is released all the same, so that
    // the count per site stays what a real host would show.
    resbuf* args = ads_getargs();
    command_table()[static_cast<std::size_t>(code)].handler();
    ADS_tools_relrb(kArgumentListSite, &args);
    if (model) {
        frame.end_model_command();
    } else {
        edit_bracket(5);
    }
    ads_retvoid();
    return RTNORM;
}

}  // namespace kv
