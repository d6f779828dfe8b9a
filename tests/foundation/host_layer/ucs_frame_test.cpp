// The UCS frame of a model command: the planes for the world UCS, a UCS
// turned 30 degrees about Z and one with its Z pointing down; the view
// direction read in the world UCS with the user's UCS current again; the
// display variables kept across the command; the in-plane test at exactly
// the tolerance.
#include "foundation/host_layer/ucs_frame.h"

#include <cmath>

#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/host_access/system_variables.h"
#include "tests/support/foundation/host_session.h"

namespace kv {
namespace {

using kvtest::HostSession;

// Adds UCS changes to HostSession; the tests then compare the session's logs, commands() and
// sets(), with what the frame code should have issued.
class UcsFrameTest : public HostSession {
protected:
    // ads_command takes a variable argument list ended by RTNONE, so each point count needs its
    // own call. Any count but two or three gives RTERROR without a command, which is why callers
    // assert RTNORM.
    static int ucs(const char* option, std::initializer_list<std::array<double, 3>> points) {
        std::vector<std::array<double, 3>> p(points);
        switch (p.size()) {
            case 2:
                return ads_command(RTSTR, "_.UCS", RTSTR, option, RT3DPOINT, p[0].data(), RT3DPOINT, p[1].data(),
                                   RTNONE);
            case 3:
                return ads_command(RTSTR, "_.UCS", RTSTR, option, RT3DPOINT, p[0].data(), RT3DPOINT, p[1].data(),
                                   RT3DPOINT, p[2].data(), RTNONE);
            default: return RTERROR;
        }
    }
};

// Compares without a tolerance, so an axis that picked up rounding on the way fails. Values that
// went through the cosine and sine are checked with EXPECT_NEAR instead.
void expect_exact(Vec3 got, Vec3 want, const char* what) {
    EXPECT_EQ(got.x, want.x) << what;
    EXPECT_EQ(got.y, want.y) << what;
    EXPECT_EQ(got.z, want.z) << what;
}

TEST_F(UcsFrameTest, WorldUcsGivesTheWorldAxesWithoutAnyCommand) {
    save_restore_ucs_frame(1);
    const UcsFrame& f = ucs_frame();
    EXPECT_EQ(f.frame_saved, 1);
    expect_exact(f.yz_plane.direction, {1, 0, 0}, "yz");
    expect_exact(f.xz_plane.direction, {0, 1, 0}, "xz");
    expect_exact(f.xy_plane.direction, {0, 0, 1}, "xy");
    expect_exact(f.origin, {0, 0, 0}, "origin");
    expect_exact(f.view_direction, {0, 0, 1}, "view");
    // With the world UCS already current there is nothing to switch, so even a harmless _.UCS call
    // would fail here.
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(sets(), std::vector<std::string>{"UCSICON"});
}

TEST_F(UcsFrameTest, TurnedUcsKeepsWorldNormalsAndReadsTheViewInTheWorldUcs) {
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    // Origin, a point on the X axis and one on the Y side: with c about 0.866 and s = 0.5 these
    // are (2, 1, 0), (2.866, 1.5, 0) and (1.5, 1.866, 0).
    ASSERT_EQ(ucs("_3POINT", {{2, 1, 0}, {2 + c, 1 + s, 0}, {2 - s, 1 + c, 0}}), RTNORM);
    clear_logs();
    save_restore_ucs_frame(1);
    const UcsFrame& f = ucs_frame();
    expect_exact(f.yz_plane.direction, {1, 0, 0}, "yz stays WX");
    expect_exact(f.xz_plane.direction, {0, 1, 0}, "xz stays WY");
    EXPECT_NEAR(f.xy_plane.direction.z, 1.0, 1e-12);
    EXPECT_NEAR(f.origin.x, 2.0, 1e-12);
    // The YZ plane keeps the world X normal but passes through the user's origin (2, 1, 0), hence
    // y = 1.
    EXPECT_NEAR(f.yz_plane.point.y, 1.0, 1e-12);
    // The order matters: _PREVIOUS must follow _WORLD to bring the turned UCS back.
    EXPECT_EQ(commands(), (std::vector<std::string>{"_.UCS \"_WORLD\"", "_.UCS \"_PREVIOUS\""}));
    EXPECT_NEAR(read_view_state("UCSXDIR").x, c, 1e-12);  // the user's UCS is current again
    EXPECT_EQ(ADS_tools_getvar_int("WORLDUCS"), 0);
}

TEST_F(UcsFrameTest, DownwardZIsTurnedUpFirst) {
    ASSERT_EQ(ucs("_ZAXIS", {{0, 0, 0}, {0, 0, -1}}), RTNORM);
    save_restore_ucs_frame(1);
    const UcsFrame& f = ucs_frame();
    expect_exact(f.xy_plane.direction, {0, 0, 1}, "xy");
    expect_exact(f.yz_plane.direction, {1, 0, 0}, "yz");
    expect_exact(f.xz_plane.direction, {0, 1, 0}, "xz");
}

TEST_F(UcsFrameTest, CapturedOnceAndDisplayVariablesComeBack) {
    host::sysvar_put("SPLINETYPE", host::VarValue::of_short(5));
    save_restore_ucs_frame(1);
    EXPECT_EQ(ADS_tools_getvar_int("UCSICON"), 0);
    ASSERT_EQ(ucs("_ZAXIS", {{3, 0, 0}, {3, 0, 1}}), RTNORM);
    // The UCS origin is now (3, 0, 0), so a second capture would show up as x = 3 in the check
    // below.
    save_restore_ucs_frame(1);  // a begin in the middle of the command keeps the first frame
    expect_exact(ucs_frame().origin, {0, 0, 0}, "first frame");

    // A value other than the captured 5 shows that the restore really writes.
    host::sysvar_put("SPLINETYPE", host::VarValue::of_short(6));
    clear_logs();
    save_restore_ucs_frame(0);
    EXPECT_EQ(sets(), (std::vector<std::string>{"SPLINETYPE", "UCSICON"}));
    EXPECT_EQ(ADS_tools_getvar_int("SPLINETYPE"), 5);
    EXPECT_EQ(ADS_tools_getvar_int("UCSICON"), 1);

    clear_ucs_frame_flag();
    clear_logs();
    save_restore_ucs_frame(0);  // nothing captured: nothing written
    EXPECT_TRUE(sets().empty());
}

TEST_F(UcsFrameTest, PointsAtTheToleranceAreInThePlaneAndOthersAreCounted) {
    save_restore_ucs_frame(1);
    const double tol = geometry_tolerances().up_length;
    // In the world UCS the height is z itself. A strict less-than would reject both of these
    // points, so the test must include the limit on either side.
    EXPECT_EQ(point_in_ucs_plane({3, 4, tol}), 1);
    EXPECT_EQ(point_in_ucs_plane({3, 4, -tol}), 1);
    EXPECT_EQ(ucs_frame().off_plane_count, 0);
    clear_logs();
    report_off_plane_objects();
    EXPECT_EQ(transcript_text(), "");

    // The quiet form gives the same answer but leaves the count alone; the two calls after it
    // bring the count to the reported 2.
    EXPECT_EQ(point_in_ucs_plane_quiet({3, 4, 2 * tol}), 0);
    EXPECT_EQ(ucs_frame().off_plane_count, 0);
    EXPECT_EQ(point_in_ucs_plane({3, 4, 2 * tol}), 0);
    EXPECT_EQ(point_in_ucs_plane({0, 0, 1}), 0);
    report_off_plane_objects();
    EXPECT_EQ(transcript_text(), "<2> objects were ignored because they are not in XY plane of current UCS. \n");
}

}  // namespace
}  // namespace kv
