// Typed system variables: the getters and their bounded string copy, the
// setters that send nothing when the value is in place (the CVPORT rule with
// TILEMODE 0 among them), the string count of release 14 that KVMEM shows,
// the view-state points and the coordinate conversion between UCS and WCS.
#include "foundation/host_access/system_variables.h"

#include <cstring>

#include "foundation/host_access/coordinates.h"
#include "foundation/host_layer/ads_tools.h"
#include "host/include/ads_units.h"
#include "host/screen/screen.h"
#include "tests/support/foundation/host_session.h"

namespace kv {
namespace {

using kvtest::HostSession;

// Puts known values into the host's variable table, then reads, sets and converts them through the
// typed functions and checks both the answers and what was sent to the host. sets() names the
// variables that were sent, so the logs are cleared just before an action whose sends are checked.
// The string tests run once for each of two releases, because release 14 handles strings read from
// the host differently. The last tests move or turn the UCS first, so that a converted point can
// be told from an unconverted one.
class SystemVariables : public HostSession {};

// Compares each component within 1e-12, which leaves room for the rounding of a conversion; `what`
// names the case in a failure message.
void expect_vec(Vec3 got, Vec3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-12) << what;
    EXPECT_NEAR(got.y, want.y, 1e-12) << what;
    EXPECT_NEAR(got.z, want.z, 1e-12) << what;
}

TEST_F(SystemVariables, GettersReadEachTypeAndAnswerZeroForWhatTheyCannotRead) {
    EXPECT_EQ(ADS_tools_getvar_int("CMDECHO"), 1);
    EXPECT_EQ(ADS_tools_getvar_int_b("LUNITS"), 2);
    host::sysvar_put("DIMCLRD", host::VarValue::of_short(-2));
    // The value is held as a short. Widened without its sign, -2 would come out as 65534.
    EXPECT_EQ(ADS_tools_getvar_int("DIMCLRD"), -2);  // sign-extended
    EXPECT_EQ(ADS_tools_getvar_real("VIEWSIZE"), host::sysvar_real("VIEWSIZE"));
    EXPECT_EQ(ADS_tools_getvar_int("NOSUCHVAR"), 0);
    EXPECT_EQ(ADS_tools_getvar_real("CLAYER"), 0.0);  // a string is no real
    EXPECT_EQ(ADS_tools_getvar_string("ACADVER"), "14.0");
    EXPECT_EQ(ADS_tools_getvar_string("LUNITS"), "");

    char buffer[4];
    // Filled with a visible character, so that a copy without its closing zero would show up in
    // the comparison.
    std::memset(buffer, 'x', sizeof buffer);
    ADS_tools_getvar_string("PLATFORM", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Mic");  // cut to the buffer
    // A variable that can't be read still writes an empty string, so the "Mic" of the previous
    // call does not survive in the buffer.
    ADS_tools_getvar_string("NOSUCHVAR", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");
}

TEST_F(SystemVariables, SettersSendOnlyWhenTheValueWouldChange) {
    struct Case {
        const char* what;
        int (*set)();
        std::vector<std::string> sent;
    };
    // The cases run in order on this one starting value. Going from 1.0 to 1.125 is a change of
    // 0.125, below the tolerance of 0.25, and sends nothing; going to 1.25 is a change of exactly
    // 0.25 and is sent. These numbers are exact in binary, so rounding can't blur the limit.
    host::sysvar_put("DIMSCALE", host::VarValue::of_real(1.0));
    const Case cases[] = {
        {"same integer", [] { return ADS_tools_setvar_int("CMDECHO", 1); }, {}},
        {"other integer", [] { return ADS_tools_setvar_int("CMDECHO", 0); }, {"CMDECHO"}},
        {"below the tolerance", [] { return ADS_tools_setvar_real("DIMSCALE", 1.125, 0.25); }, {}},
        {"at the tolerance", [] { return ADS_tools_setvar_real("DIMSCALE", 1.25, 0.25); }, {"DIMSCALE"}},
        {"unknown variable", [] { return ADS_tools_setvar_int("NOSUCHVAR", 3); }, {}},
    };
    for (const auto& c : cases) {
        clear_logs();
        c.set();
        EXPECT_EQ(sets(), c.sent) << c.what;
    }
    // Confirms that the two sends also arrived: the values are those of the second and fourth
    // cases.
    EXPECT_EQ(ADS_tools_getvar_int("CMDECHO"), 0);
    EXPECT_EQ(ADS_tools_getvar_real("DIMSCALE"), 1.25);
}

TEST_F(SystemVariables, CvportIsSetOnlyInTiledModelSpaceAndOnlyOnChange) {
    // Viewports 2 and 3, the first given current.
    auto viewports = [](short current) {
        host::ViewportConfig a, b;
        a.id = current;
        a.upper_right[0] = 0.5;
        // The second viewport takes whichever of the ids 2 and 3 is not current, so both exist in
        // every case.
        b.id = current == 2 ? 3 : 2;
        b.lower_left[0] = 0.5;
        return std::vector<host::ViewportConfig>{a, b};
    };
    struct Case {
        bool paper;
        short current;
        bool sent;
    };
    // Paper space holds the set back even though viewport 3 is current. Tiled model space sends
    // nothing when 2 is already current and sends when 3 is.
    const Case cases[] = {{true, 3, false}, {false, 2, false}, {false, 3, true}};
    for (const auto& c : cases) {
        if (c.paper) {
            host::ViewportConfig sheet;
            sheet.id = 1;
            auto floating = viewports(c.current);
            // The sheet, with id 1, goes in front of the floating viewports.
            floating.insert(floating.begin(), sheet);
            host::set_paper_viewports(floating);
        } else {
            host::set_tiled_viewports(viewports(c.current));
        }
        clear_logs();
        ADS_tools_setvar_int("CVPORT", 2);
        EXPECT_EQ(sets() == std::vector<std::string>{"CVPORT"}, c.sent)
            << (c.paper ? "paper space" : "model space") << ", viewport " << c.current << " current";
    }
    // The last case ran in model space with a real change, so the value sent there is the one read
    // back.
    EXPECT_EQ(ADS_tools_getvar_int("CVPORT"), 2);
    // Without the rule, paper space does not stop the set.
    host::ViewportConfig sheet;
    sheet.id = 1;
    host::set_paper_viewports({sheet});
    clear_logs();
    // Unlike ADS_tools_setvar_int, this setter sends CVPORT in paper space as well.
    ADS_tools_setvar_int_any("CVPORT", 2);
    EXPECT_EQ(sets(), std::vector<std::string>{"CVPORT"});
    // Drops the paper space viewports set up by this test.
    host::reset_screen();
}

class ReleaseStrings : public HostSession, public ::testing::WithParamInterface<const char*> {
protected:
    // Hands the test parameter to the base fixture as the release of the session.
    const char* release() const override { return GetParam(); }
};

TEST_P(ReleaseStrings, Release14CountsEveryStringReadAndKvmemShowsIt) {
    const bool r14 = std::strcmp(GetParam(), "14.0") == 0;
    // Earlier reads, such as that of ACADVER, may already be counted, so the test looks at the
    // growth from here.
    const std::int32_t before = getvar_chars_not_removed();
    ADS_tools_getvar_string("PLATFORM");
    ADS_tools_getvar_string("DWGPREFIX");
    const auto read =
        static_cast<std::int32_t>(host::sysvar_string("PLATFORM").size() + host::sysvar_string("DWGPREFIX").size());
    // In release 14 the strings are not released and every character read is added to the count.
    // In the other release they are released and the count stands still.
    EXPECT_EQ(getvar_strings_released(), r14 ? 0 : 1);
    EXPECT_EQ(getvar_chars_not_removed() - before, r14 ? read : 0);

    clear_logs();
    ADS_tools_memory_report(2);
    const std::string line =
        "Koravista: ads_getvar strings not removed: " + std::to_string(getvar_chars_not_removed()) + " chars";
    // The line is expected in release 14 and must be absent otherwise, which is why the search
    // result is compared with r14.
    EXPECT_EQ(transcript_text().find(line) != std::string::npos, r14) << transcript_text();
}

INSTANTIATE_TEST_SUITE_P(Releases, ReleaseStrings, ::testing::Values("14.0", "13_c4"));

TEST_F(SystemVariables, PolicyIsDecidedOnceAndCountsAcadverItself) {
    reset_system_variables();
    EXPECT_EQ(getvar_chars_not_removed(), 0);
    // The first question after a reset reads ACADVER to decide, and that string is itself counted:
    // the four characters of "14.0".
    EXPECT_EQ(getvar_strings_released(), 0);
    EXPECT_EQ(getvar_chars_not_removed(), 4);  // "14.0"
    // A later change of the host's release has no effect, because the decision is kept until the
    // next reset.
    host::set_host_release("13_c4");
    EXPECT_EQ(getvar_strings_released(), 0);
    EXPECT_EQ(getvar_chars_not_removed(), 4);
}

TEST_F(SystemVariables, ViewStatePointsAndVectors) {
    // Only the origin moves, to (5, 5, 0), so a point converted from UCS to WCS gains 5 in x and
    // y, while one passed on as it stands does not change.
    ASSERT_EQ(ads_command(RTSTR, "_.UCS", RTSTR, "_NEW", RT3DPOINT, std::array<double, 3>{5, 5, 0}.data(), RTNONE),
              RTNORM);
    expect_vec(read_view_state("UCSORG"), {5, 5, 0}, "UCSORG as given");
    const auto centre = host::sysvar_point("VIEWCTR");
    expect_vec(read_view_state("VIEWCTR"), {centre[0] + 5, centre[1] + 5, centre[2]}, "VIEWCTR from UCS to WCS");
    // The limit is (12, 9) in the UCS, and adding the origin gives (17, 14).
    expect_vec(read_view_state("LIMMAX"), {17, 14, 0}, "LIMMAX from UCS to WCS");
    expect_vec(read_view_state("SCREENSIZE"), {640, 480, 0}, "SCREENSIZE");
    // Names that are not points of the view state answer zero, even VIEWDIR, which getvar_vector
    // below does read. In turn, getvar_vector refuses UCSORG, although it is not zero at this
    // moment.
    expect_vec(read_view_state("VIEWSIZE"), {0, 0, 0}, "not a point of the view state");
    expect_vec(read_view_state("VIEWDIR"), {0, 0, 0}, "not a point of the view state");
    expect_vec(getvar_vector("VIEWDIR"), {0, 0, 1}, "VIEWDIR");
    expect_vec(getvar_vector("UCSXDIR"), {1, 0, 0}, "UCSXDIR");
    expect_vec(getvar_vector("UCSORG"), {0, 0, 0}, "not a direction");
}

TEST_F(SystemVariables, TransformationsTakeTheOriginOnlyForPoints) {
    // A UCS at (5, 5, 0) turned 90 degrees about Z.
    const double origin[3] = {5, 5, 0}, x_point[3] = {5, 6, 0}, y_point[3] = {4, 5, 0};
    ASSERT_EQ(ads_command(RTSTR, "_.UCS", RTSTR, "_3POINT", RT3DPOINT, origin, RT3DPOINT, x_point, RT3DPOINT, y_point,
                          RTNONE),
              RTNORM);
    expect_vec(trans_point({0, 0, 0}, kUcs, kWcs), {5, 5, 0}, "UCS origin");
    expect_vec(trans_vector({0, 0, 0}, kUcs, kWcs), {0, 0, 0}, "zero vector");
    // The turn takes (1, 0) to (0, 1), and the origin then makes it (5, 6). The vector below is
    // turned in the same way but gets no origin added.
    expect_vec(trans_point({1, 0, 0}, kUcs, kWcs), {5, 6, 0}, "point");
    expect_vec(trans_vector({1, 0, 0}, kUcs, kWcs), {0, 1, 0}, "vector");
    expect_vec(trans_point({5, 6, 0}, kWcs, kUcs), {1, 0, 0}, "back");
    // Equal codes must hand the values back unchanged, even while a moved and turned UCS is
    // current.
    const Vec3 odd{0.1, 0.2, 0.3};
    expect_vec(trans_point(odd, kUcs, kUcs), odd, "equal codes");
    expect_vec(trans_vector(odd, kWcs, kWcs), odd, "equal codes");

    ads_point raw;
    point_to_ads({1, 2, 3}, raw);
    expect_vec(vector_from_ads(raw), {1, 2, 3}, "round trip");
}

}  // namespace
}  // namespace kv
