// The KVCOLOR dialog: the five display colours a user can change, each a
// swatch that offers the host's colour dialog, and a reset to the defaults
// for the present background; accepted changes go to kvcolor.dat.
#pragma once

namespace kv {

// 1 when the user accepted the dialog.
int colour_dialog();

// Back to the state at module load.
void reset_colour_dialog();

}  // namespace kv
