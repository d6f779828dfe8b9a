// kvinstall: the installer as an external program linked to the host over
// the link pipe. It defines the "KORA:" functions when the host loads it and
// answers each call with its handler; it has no registration for loading on
// demand.
#include "installer/common/install_functions.h"

#include "ads.h"

#include <cstdio>

namespace {

// ads_defun of each row and the handler bound to the same code.
int register_lisp_functions() {
    const kvi::InstallFunction* table = kvi::install_function_table();
    if (kvi::define_lisp_functions() != RTNORM) return RTERROR;
    for (int i = 0; i < kvi::kFunctionCount; ++i) {
        if (ads_regfunc(table[i].handler, i) != RTNORM) return RTERROR;
    }
    return RTNORM;
}

}  // namespace

int main(int argc, char** argv) {
    ads_init(argc, argv);
    int reply = RSRSLT;
    while (true) {
        const int request = ads_link(reply);
        if (request < 0) {
            std::fflush(stdout);
            return 1;
        }
        reply = RSRSLT;
        if (request == RQXLOAD) {
            kvi::print_install_banner();
            reply = register_lisp_functions() == RTNORM ? RSRSLT : RSERR;
        } else if (request == RQSUBR) {
            // A code without a handler (none is left unbound): refused.
            ads_fail("Received nonexistent function code.");
        }
    }
}
