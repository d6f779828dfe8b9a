// System variables and the current drawing: seeded from its header, written
// back into it before a save (only what the header holds, unchanged text
// kept), CLAYER limited to existing layers, DBMOD from the drawing.
#include "tests/host/commands/drawing_fixture.h"

namespace {

using namespace kvtest;

TEST(DrawingSync, HeaderSeedsTheTableAndChangesGoBack) {
    load_current(r12_drawing({line("20", "0", 0, 0, 1, 0)}));
    EXPECT_DOUBLE_EQ(host::sysvar_real("DIMASZ"), 0.18);
    resbuf v{};
    v.restype = RTREAL;
    v.resval.rreal = 0.25;
    ASSERT_EQ(ads_setvar("DIMASZ", &v), RTNORM);
    v.resval.rreal = 3.0;
    ASSERT_EQ(ads_setvar("DIMTXT", &v), RTNORM);  // not in this header: stays out of it
    host::sysvars_to_drawing(db());
    const std::string saved = db().to_bytes();
    EXPECT_NE(saved.find("$DIMASZ\n 40\n0.25\n"), std::string::npos);
    EXPECT_NE(saved.find("$DIMSCALE\n40\n1.0\n"), std::string::npos);  // unchanged text as read
    EXPECT_EQ(saved.find("$DIMTXT"), std::string::npos);
    // Written back, the value survives a reload of the saved drawing.
    load_current(saved);
    EXPECT_DOUBLE_EQ(host::sysvar_real("DIMASZ"), 0.25);
    EXPECT_DOUBLE_EQ(host::sysvar_real("DIMTXT"), 0.18);
}

TEST(DrawingSync, HostSettingsOutliveTheDrawing) {
    host::set_host_release("13_c4");
    host::set_host_config("PLATFORM", host::VarValue::of_string("Microsoft Windows Version 4.00 (x86)"));
    load_current(r12_drawing({}));
    EXPECT_EQ(host::sysvar_string("ACADVER"), "13_c4");
    EXPECT_EQ(host::sysvar_string("PLATFORM"), "Microsoft Windows Version 4.00 (x86)");
    resbuf v{};
    v.restype = RTSTR;
    v.resval.rstring = const_cast<char*>("x");
    EXPECT_EQ(ads_setvar("PLATFORM", &v), RTERROR);  // still read-only for programs
    host::set_host_release("14.0");
}

TEST(DrawingSync, ClayerMustNameALayerOfTheDrawing) {
    load_current(r12_drawing({}));
    resbuf v{};
    v.restype = RTSTR;
    v.resval.rstring = const_cast<char*>("NOSUCHLAYER");
    EXPECT_EQ(ads_setvar("CLAYER", &v), RTERROR);
    v.resval.rstring = const_cast<char*>("WALLS");
    EXPECT_EQ(ads_setvar("CLAYER", &v), RTNORM);
    EXPECT_EQ(host::sysvar_string("CLAYER"), "WALLS");
}

TEST(DrawingSync, DbmodFollowsTheDrawing) {
    load_current(r12_drawing({line("20", "0", 0, 0, 1, 0)}));
    db().set_modified(false);
    EXPECT_EQ(host::sysvar_short("DBMOD"), 0);
    ASSERT_EQ(run({S("_.ERASE"), E(by_handle("20")), S("")}), RTNORM);
    EXPECT_NE(host::sysvar_short("DBMOD"), 0);
}

}  // namespace
