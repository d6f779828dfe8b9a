// The UCS frame of a model command: the UCS origin, the three planes through
// it and the view direction in world coordinates, captured once when the
// editing bracket opens, together with the dimension variables and the two
// display variables that the command changes (UCSICON, SPLINETYPE).
#pragma once

#include <cstdint>

#include "foundation/geometry/axes.h"

namespace kv {

struct UcsFrame {
    Vec3 origin;
    PlaneValue yz_plane;
    PlaneValue xz_plane;
    PlaneValue xy_plane;
    std::int32_t frame_saved = 0;
    std::int32_t off_plane_count = 0;
    Vec3 view_direction;
    std::int32_t saved_ucsicon = 0;
    std::int32_t saved_splinetype = 0;
};
const UcsFrame& ucs_frame();

// Mode 1 captures (only while no frame is saved); mode 0 writes back the
// dimension variables and the display variables (only while one is).
void save_restore_ucs_frame(int mode);
// Mode 2 stores UCSICON and SPLINETYPE; mode 3 sets SPLINETYPE, then
// UCSICON back.
void save_restore_display_vars(int mode);
// Clears the saved flag; the end of the editing bracket calls it.
void clear_ucs_frame_flag();

// 1 when p lies within the active UP_LENGTH_TOL of the UCS XY plane;
// otherwise counts the point as off the plane and answers 0.
int point_in_ucs_plane(Vec3 p);
int point_in_ucs_plane_quiet(Vec3 p);
// Counts one object as off the plane without a point to test.
void count_off_plane_object();
// Message 34 with the count, when points were found off the plane.
void report_off_plane_objects();

void reset_ucs_frame();

}  // namespace kv
