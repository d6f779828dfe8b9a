// The KVGUIDE dialog: switches the guide pop-ups by group (the dimension
// tutorial, the origin pop-up, all of them), keeps the switches in the guide
// file, and runs the guided tours, coming back after each one.
#pragma once

namespace kv {

// Reads the colours and the settings, then opens the dialog; 1 when it was
// last closed with OK.
int guide_dialog();

// Back to the state at module load.
void reset_guide_dialog();

}  // namespace kv
