// A host session for the dimension-variable tests: the drawing made current
// under a root of the test's own, the release given to both the host and the
// module, the module's dimension-variable slots installed and nothing
// captured; and the end of it, which leaves the module and the host as at
// start.
#pragma once

#include <memory>
#include <string>

#include "dimensions/styles/current_dimension.h"
#include "dimensions/styles/dimension_variables.h"
#include "foundation/runtime/host_release.h"
#include "foundation/state.h"
#include "host/console/console.h"
#include "host/db/database.h"
#include "host/files/path_map.h"
#include "host/session/session.h"
#include "model/services/services.h"
#include "model/setup/install.h"
#include "model/setup/state.h"

namespace kv::test {

inline void start_dimension_session(std::unique_ptr<host::Database> db, const std::string& root,
                                    const char* host_release, int release) {
    host::set_root(root);
    host::console_reset();
    host::console_set_batch(true);
    host::set_host_release(host_release);
    host::install_session();
    host::use_session_drawing(std::move(db));
    reset_foundation_state();
    reset_model_state();
    reset_dimension_variables();
    reset_current_dimension();
    install_dimension_variable_services();
    set_release_number(release);
}

inline void end_dimension_session() {
    reset_model_state();
    reset_dimension_variables();
    reset_current_dimension();
    reset_foundation_state();
    uninstall_model_services();
    uninstall_foundation_services();
    host::console_reset();
    host::set_host_release("14.0");
}

}  // namespace kv::test
