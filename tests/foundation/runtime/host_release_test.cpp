// Release and platform from ACADVER and PLATFORM, the refusal messages, the
// use line and when the version banner is printed.
#include "foundation/runtime/host_release.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ads_sysvars.h"
#include "foundation/core/console_output.h"
#include "foundation/core/run_flags.h"
#include "foundation/messages/messages.h"
#include "foundation/paths/search_paths.h"
#include "host/files/path_map.h"
#include "host/registry/registry_store.h"
#include "host/sysvars/sysvar_table.h"
#include "tests/support/temp_dir.h"

namespace kv {
namespace {

// Plants ACADVER and PLATFORM in the host's variable table and checks the release, platform, use
// line, messages and banner derived from them. get_acad_version answers a stored release if there
// is one and reads the variables otherwise; make_version_lines stores the release and builds the
// use line. Because of that memory, reset_host_release has to come before a new pair of variables
// can take effect. Output is caught by a print sink in printed_, which is cleared just before the
// step being checked.
class HostReleaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::set_root(root_.path());
        host::reset_registry();
        // The host takes its session variables from the drawing on the first
        // query; let that happen before the test sets its own.
        resbuf first{};
        // The string that ads_getvar puts in the result buffer belongs to the caller, so it is
        // freed here.
        if (ads_getvar("ACADVER", &first) == RTNORM && first.restype == RTSTR) std::free(first.resval.rstring);
        reset_search_paths();
        reset_messages();
        reset_host_release();
        set_kverror_level(0);
        set_print_sink([this](std::string_view text) { printed_ += text; });
    }
    void TearDown() override {
        set_print_sink({});
        reset_host_release();
        reset_messages();
        set_kverror_level(0);
    }
    // Writes directly to the host's table, so a test can call it again halfway through to make the
    // host look like another release.
    static void set_host(const char* acadver, const char* platform) {
        host::sysvar_put("ACADVER", host::VarValue::of_string(acadver));
        host::sysvar_put("PLATFORM", host::VarValue::of_string(platform));
    }

    kvtest::TempDir root_;
    std::string printed_;
};

constexpr const char* kNt = "Microsoft Windows NT Version 4.00 (x86)";
constexpr const char* k95 = "Microsoft Windows Version 4.00 (x86)";

TEST_F(HostReleaseTest, ReleaseAndPlatformTable) {
    struct Case {
        const char* acadver;
        const char* platform;
        int release;
        int code;
        const char* name;
        const char* use;
        const char* printed;
    };
    // The release depends on both variables: 13.0 is refused with 0 under Windows 95 but accepted
    // as 13 on IRIX. A refused release has an empty use line, but an empty use line does not prove
    // a refusal: 12 on DOS is accepted without one. A platform with no code of its own, such as
    // Solaris 2, gets code 0 and keeps its text as the name.
    const Case cases[] = {
        {"14.0", kNt, 14, 4, "Windows NT", "For use with AutoCAD R14 for Windows NT", ""},
        {"13_c4a", k95, 13, 95, "Windows 95", "For use with AutoCAD R13_c4 for Windows 95", ""},
        {"13.0", k95, 0, 95, "Windows 95", "",
         "You cannot run Koravista with AutoCAD Releases before R13_c4.\n"
         "Check with your AutoCAD dealer for a free upgrade to AutoCAD R13_c4.\n"
         "Release 13.0 Windows 95.\n"},
        {"13.0", "Silicon Graphics IRIX", 13, 1, "Silicon Graphics IRIX",
         "For use with AutoCAD R13_c4 for Silicon Graphics IRIX", ""},
        {"15.0", kNt, 0, 4, "Windows NT", "", "Release 15.0 Windows NT.\n"},
        {"12", "DOS 386", 12, 2, "DOS", "", ""},
        {"14.01", "Microsoft Windows 3.1", 14, 3, "Windows", "For use with AutoCAD R14 for Windows", ""},
        {"14.0", "Solaris 2", 14, 0, "Solaris 2", "For use with AutoCAD R14 for Solaris 2", ""},
    };
    for (const Case& c : cases) {
        // Without this the release stored by the previous case would be answered and the new
        // variables ignored.
        reset_host_release();
        printed_.clear();
        set_host(c.acadver, c.platform);
        EXPECT_EQ(get_acad_version(), c.release) << c.acadver << " " << c.platform;
        EXPECT_EQ(platform_code(), c.code) << c.platform;
        EXPECT_EQ(platform_name(), c.name) << c.platform;
        EXPECT_EQ(printed_, c.printed) << c.acadver;
        // get_acad_version does not store; make_version_lines does.
        EXPECT_EQ(release_number(), 0);
        printed_.clear();
        make_version_lines();
        EXPECT_EQ(release_number(), c.release);
        EXPECT_EQ(use_line(), c.use) << c.acadver;
    }
}

TEST_F(HostReleaseTest, AStoredReleaseIsAnsweredWithoutAsking) {
    set_host("14.0", kNt);
    make_version_lines();
    // Release 15 would be refused with a message, so the answer 14 and the silence below show that
    // the variables were not read again.
    set_host("15.0", kNt);
    printed_.clear();
    EXPECT_EQ(get_acad_version(), 14);
    EXPECT_EQ(printed_, "");

    // A refused release is asked again, and refused again, every time.
    reset_host_release();
    // A refusal stores 0, which counts as nothing stored, so the second pass reads the variables
    // and prints the message again.
    for (int i = 0; i < 2; ++i) {
        printed_.clear();
        make_version_lines();
        EXPECT_EQ(printed_, "Release 15.0 Windows NT.\n");
    }
}

TEST_F(HostReleaseTest, BannerByModeAndErrorLevel) {
    set_host("14.0", kNt);
    const std::string banner = version_text() + "\nFor use with AutoCAD R14 for Windows NT\n" + notice_text() + ": ";
    EXPECT_EQ(version_text(), "Koravista Version 3.0.5 Build 71 July 18, 1997");

    struct Step {
        int level;
        int mode;
        bool prints;
    };
    // Mode 1 prints once at level 2, mode 2 prints each time at level 2, and mode 3 prints even at
    // level 0. The banner shown by mode 3 in the third step does not use up the one that mode 1
    // prints in the fourth.
    const Step steps[] = {
        {0, 1, false}, {0, 2, false}, {0, 3, true},  {2, 1, true}, {2, 1, false},
        {2, 2, true},  {2, 2, true},  {0, 1, false}, {2, 1, true},  // back at level 0 the once flag re-arms
    };
    for (const Step& s : steps) {
        set_kverror_level(s.level);
        printed_.clear();
        print_version_banner(s.mode);
        EXPECT_EQ(printed_, s.prints ? banner : "") << s.level << " " << s.mode;
    }
}

}  // namespace
}  // namespace kv
