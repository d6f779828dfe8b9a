// The settings dialog "kvset": the length and angle tolerances and five
// switches of the settings, a reset of them all, and buttons that open the
// centre-line and colour dialogs. It edits the working copy; an accepted
// dialog makes the working copy active and writes kvset.dat.
#pragma once

#include <cstdint>

namespace kv {

// 1 when the dialog was accepted (the settings applied and written), else 0.
// The edit boxes and toggles show kvset.dat each time the dialog opens, also
// when it comes back from the centre-line or colour dialog.
std::int32_t settings_dialog();

// The text the tolerance boxes show: "%*.*lf" with width 14 and 8 decimals.
void format_tolerance(double value, char* out, int size);

// Back to the state at module load.
void reset_settings_dialog();

}  // namespace kv
