// The entry point of the koravix module, the only symbol it exports: the host
// sends it the application messages, and it answers by defining the commands
// when a drawing is loaded, removing them when the module is unloaded, and
// dispatching the command the host invokes.
#include "ads.h"
#include "commands/module/command_table.h"
#include "commands/module/dispatcher.h"
#include "commands/module_setup.h"
#include "foundation/runtime/host_release.h"

#include <exception>

namespace {

int handle_message(int message, void* app) {
    switch (message) {
        case kInitAppMsg: {
            // Unlocked, so that the module can be unloaded again.
            acrxUnlockApplication(app);
            // The module stays mapped once loaded (see its CMakeLists.txt), so
            // a load after an unload starts from the state of a first load.
            kv::reset_module_state();
            kv::initialise_module_services();
            // Releases 12 and 13 load no drawing message: the commands are
            // defined at once.
            const int release = kv::get_acad_version();
            if (release == 12 || release == 13) kv::register_commands();
            break;
        }
        case kUnloadAppMsg: kv::unregister_commands(); break;
        case kLoadDwgMsg: kv::register_commands(); break;
        case kInvkSubrMsg: kv::dispatch_command(); break;
        default: break;
    }
    return 0;
}

// One line on the console for what stopped a message; nothing more is done
// here, since memory may have run out.
void report_failure(const char* what) noexcept { ads_printf("\nkoravix: the request failed: %s\n", what); }

}  // namespace

// Nothing thrown inside the module crosses into the host. A module that could
// not initialise refuses to run (the host unloads it again); any other message
// that failed is answered as handled.
extern "C" __attribute__((visibility("default"))) int acrxEntryPoint(int message, void* app) {
    try {
        return handle_message(message, app);
    } catch (const std::exception& e) {
        report_failure(e.what());
    } catch (...) {
        report_failure("unexpected error");
    }
    return message == kInitAppMsg ? 1 : 0;
}
