// Capture and write-back of the UCS frame. The planes' normals are the UCS
// directions, except that a frame whose Z is perpendicular to a world axis
// keeps that axis as a normal exactly, so that drawings in a turned UCS still
// meet the world-aligned planes of the model.
#include "foundation/host_layer/ucs_frame.h"

#include <cmath>

#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/host_access/system_variables.h"
#include "foundation/host_layer/host_layer_services.h"
#include "foundation/messages/messages.h"
#include "host/include/ads_command.h"

namespace kv {
namespace {

// Holds one shared frame that tells where the user's UCS lies during a command, and tests points
// against its XY plane. Mode 1 of save_restore_ucs_frame fills it, the plane tests read it and add
// to its off-plane count, the report prints that count, and mode 0 puts the host variables back.
// While frame_saved is 1 a second capture is ignored, so clear_ucs_frame_flag has to run before
// the next one.
constexpr int kOffPlaneMessage = 34;

UcsFrame g_frame;

void build_planes(Vec3 x, Vec3 y, Vec3 z) {
    g_frame.yz_plane = make_axis(g_frame.origin, x);
    g_frame.xz_plane = make_axis(g_frame.origin, y);
    g_frame.xy_plane = make_axis(g_frame.origin, z);
}

void capture_planes() {
    const Vec3 wx = make_vec(1.0, 0.0, 0.0);
    const Vec3 wy = make_vec(0.0, 1.0, 0.0);
    const Vec3 wz = make_vec(0.0, 0.0, 1.0);
    g_frame.origin = read_view_state("UCSORG");
    Vec3 x = read_view_state("UCSXDIR");
    Vec3 y = read_view_state("UCSYDIR");
    Vec3 z = vec_cross(x, y);
    build_planes(x, y, z);
    // A Z of (0,0,-1) has all three directions reversed, giving an XY normal of (0,0,1). The
    // planes stay where they are; only the sign of distances to them changes.
    if (vector_angle(z, wz) == 180.0) {
        x = vec_scale(x, -1.0);
        y = vec_scale(y, -1.0);
        z = vec_scale(z, -1.0);
        build_planes(x, y, z);
    }
    // In a plan UCS turned by 30 degrees Z is still (0,0,1), so the normals become (1,0,0) and
    // (0,1,0) instead of the turned axes. World X wins when both axes fit.
    if (vector_angle(z, wx) == 90.0) {
        g_frame.yz_plane.direction = wx;
        g_frame.xz_plane.direction = vec_normalize(vec_cross(z, wx));
    } else if (vector_angle(z, wy) == 90.0) {
        g_frame.xz_plane.direction = wy;
        g_frame.yz_plane.direction = vec_normalize(vec_cross(wy, z));
    }
}

// VIEWDIR is read in the world UCS; the user's UCS is made current again.
Vec3 world_view_direction() {
    if (ADS_tools_getvar_int("WORLDUCS") != 0) return getvar_vector("VIEWDIR");
    ads_command(RTSTR, "_.UCS", RTSTR, "_WORLD", RTNONE);
    const Vec3 direction = getvar_vector("VIEWDIR");
    ads_command(RTSTR, "_.UCS", RTSTR, "_PREVIOUS", RTNONE);
    return direction;
}

}  // namespace

const UcsFrame& ucs_frame() { return g_frame; }

void save_restore_display_vars(int mode) {
    if (mode == 2) {
        g_frame.saved_ucsicon = ADS_tools_getvar_int("UCSICON");
        g_frame.saved_splinetype = ADS_tools_getvar_int("SPLINETYPE");
    } else if (mode == 3) {
        ADS_tools_setvar_int("SPLINETYPE", g_frame.saved_splinetype);
        ADS_tools_setvar_int("UCSICON", g_frame.saved_ucsicon);
    }
}

void save_restore_ucs_frame(int mode) {
    auto& up = host_layer_dimension_services();
    if (mode == 1 && g_frame.frame_saved == 0) {
        up.sync_dimension_variables(2);
        g_frame.frame_saved = 1;
        // Must come before UCSICON is set to 0, or mode 3 would write that 0 back.
        save_restore_display_vars(2);
        ADS_tools_setvar_int("UCSICON", 0);
        capture_planes();
        g_frame.off_plane_count = 0;
        g_frame.view_direction = world_view_direction();
    } else if (mode == 0 && g_frame.frame_saved == 1) {
        // Mode 3 goes first because mode 4 drops the captured texts. The flag stays 1 here.
        up.sync_dimension_variables(3);
        up.sync_dimension_variables(4);
        save_restore_display_vars(3);
    }
}

void clear_ucs_frame_flag() { g_frame.frame_saved = 0; }

int point_in_ucs_plane_quiet(Vec3 p) {
    const PlaneValue& plane = g_frame.xy_plane;
    return std::fabs(signed_plane_distance(p, plane.point, plane.direction)) <= geometry_tolerances().up_length ? 1 : 0;
}

int point_in_ucs_plane(Vec3 p) {
    if (point_in_ucs_plane_quiet(p) != 0) return 1;
    // Counts failed calls, not distinct points: testing one point twice adds two.
    ++g_frame.off_plane_count;
    return 0;
}

void count_off_plane_object() { ++g_frame.off_plane_count; }

void report_off_plane_objects() {
    if (g_frame.off_plane_count > 0) print_message_with_int(kOffPlaneMessage, 1, g_frame.off_plane_count);
}

// Discards the saved display values without writing them back, so mode 0 has to come first.
void reset_ucs_frame() { g_frame = UcsFrame{}; }

}  // namespace kv
