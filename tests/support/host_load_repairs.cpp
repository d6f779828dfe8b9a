// Linked into every test program: a drawing read in process is repaired as
// kvhost repairs it once its session is installed.
#include "host/session/session.h"

namespace {

[[maybe_unused]] const bool installed = [] {
    host::install_load_repairs();
    return true;
}();

}  // namespace
