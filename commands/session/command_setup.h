// The set-up every command that loads the drawing runs first: the implied
// selection, the user's files read again, the command names rebuilt, and
// the view recorded (its frame, the pick plane through the part origin and
// the pick scale the overlay's sizes follow).
#pragma once

#include <cstdint>

#include "foundation/geometry/axes.h"

namespace kv {

struct ViewSetup {
    // Into the screen (view_z) and across and up it, in world coordinates.
    Vec3 view_x{1.0, 0.0, 0.0};
    Vec3 view_y{0.0, 1.0, 0.0};
    Vec3 view_z{0.0, 0.0, 1.0};
    // Through the part origin, normal to view_z; its point is the pick point.
    PlaneValue pick_plane{};
    PlaneValue start_pick_plane{};
    // VIEWSIZE / 9, in drawing units.
    double pick_scale = 0.0;
    // The marker text height that follows the pick scale (TEXT_SIZE times
    // the pick scale), for the dimension display.
    double display_fallback_size = 0.0;
};
ViewSetup& view_setup();

// What the set-up resets in units still to come (the loaders' and the value
// change's current objects); it does nothing until its unit installs it.
struct CommandSetupSlots {
    void (*clear_current_objects)() = [] {};
};
CommandSetupSlots& command_setup_slots();

// The per-command set-up; 1.
int command_setup();
// Records the view and resets what a new command starts without.
void setup_view();

// Back to the state at module load.
void reset_command_setup();

}  // namespace kv
