// The About dialog: the module's version, the host release it runs with and
// the notice, opened by KVABOUT and by a click on any dialog's logo.
#pragma once

namespace kv {

// 1 when the dialog was closed with OK.
int about_dialog();

// Back to the state at module load.
void reset_about_dialog();

}  // namespace kv
