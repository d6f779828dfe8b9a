// kvstub14: the installer as a module the host loads. Its entry point
// defines the "KORA:" functions when a drawing is loaded, removes them on
// unload, and runs them when the host invokes one.
#include "installer/arx/demand_registration.h"
#include "installer/common/install_functions.h"
#include "installer/common/install_state.h"

#include "ads.h"

extern "C" int acrxEntryPoint(int message, void* app) {
    switch (message) {
        case kInitAppMsg:
            acrxUnlockApplication(app);
            kvi::set_registration_service({kvi::register_demand_load_r14, kvi::read_registered_install_dir_r14});
            kvi::print_install_banner();
            break;
        case kUnloadAppMsg: kvi::undefine_lisp_functions(); break;
        case kLoadDwgMsg: kvi::define_lisp_functions(); break;
        case kInvkSubrMsg: kvi::dispatch_lisp_function(); break;
        default: break;
    }
    return 0;
}
