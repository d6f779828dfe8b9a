// The colour dialog driven from console lines, with the colour file it
// writes: picked colours, cancel, the reset to the defaults, help and the
// About dialog behind the logo.
#include "foundation/dialogs/colour_dialog.h"

#include "tests/support/foundation/dialog_fixture.h"

namespace kv {
namespace {

constexpr const char* kDarkFile = "COLOR 1\n0 4\n1 132\n2 164\n3 6\n4 3\n5 32\n6 9\n7 1\n8 6\n9 0\n10 32\n";

class ColourDialog : public kvtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        install_shipped_dialogs();
    }
    std::string colour_file() const { return home_has("kvcolor.dat") ? read_home("kvcolor.dat") : "<none>"; }
};

TEST_F(ColourDialog, PickedColoursAreWrittenWhenAccepted) {
    // The host's colour dialog asks on the console: 12 for the geometry,
    // Enter keeps the highlight colour.
    answer({"press geomcol", "12", "press hilicol", "", "accept"});
    EXPECT_EQ(colour_dialog(), 1);
    EXPECT_EQ(colour_file(), "COLOR 1\n0 12\n1 132\n2 164\n3 6\n4 3\n5 32\n6 9\n7 1\n8 6\n9 0\n10 32\n");
    EXPECT_EQ(geometry_colour(), 12);
    const auto swatch = host::dcl::recorded_image("kvcolor", "geomcol");
    ASSERT_TRUE(swatch);
    EXPECT_EQ(swatch->ops.back().colour, 12);
    EXPECT_EQ(swatch->ops.front().colour, 0) << "on the background colour";
    EXPECT_EQ(unread_answers(), 0u);

    // Accepted without a change: nothing is written.
    host_remove("C:\\KORA\\kvcolor.dat");
    answer({"accept"});
    EXPECT_EQ(colour_dialog(), 1);
    EXPECT_EQ(colour_file(), "<none>");
}

TEST_F(ColourDialog, ACancelledChangeIsNeitherAppliedNorWritten) {
    answer({"press rbndcol", "30", "cancel"});
    EXPECT_EQ(colour_dialog(), 0);
    EXPECT_EQ(colour_file(), "<none>");
    EXPECT_EQ(rubber_band_colour(), 3);
    EXPECT_EQ(colour_table().slot[kRubberBandColour], 30) << "kept in the table until the next load";
    load_colour_file();
    EXPECT_EQ(colour_table().slot[kRubberBandColour], 3);
}

TEST_F(ColourDialog, ResetGivesTheDefaultsForTheBackground) {
    write_home("kvcolor.dat", "COLOR 1\n0 7\n3 2\n");
    answer({"show", "press kvcolrset", "accept"});
    EXPECT_EQ(colour_dialog(), 1);
    EXPECT_EQ(colour_file(), kDarkFile);
    // A light drawing window gives the light scheme.
    write_home("acad.ini", "[General]\nBackground=255 255 255\n");
    host::sysvar_put("ACADPREFIX", host::VarValue::of_string("C:\\KORA\\"));
    char found[512];
    if (ads_findfile("acad.ini", found) != RTNORM) GTEST_SKIP() << "the home is not on the host's search path";
    answer({"press kvcolrset", "accept"});
    colour_dialog();
    EXPECT_EQ(colour_file(), "COLOR 1\n0 5\n1 132\n2 250\n3 6\n4 1\n5 32\n6 9\n7 1\n8 6\n9 0\n10 32\n");
}

TEST_F(ColourDialog, HelpAndTheLogo) {
    answer({"press help", "press kvlogo", "accept", "cancel"});
    EXPECT_EQ(colour_dialog(), 0);
    EXPECT_NE(printed_.find("topic \"Color_Settings\""), std::string::npos) << printed_;
    std::vector<std::string> opened;
    for (const std::string& line : dialog_log()) opened.push_back(line.substr(0, line.find(" at ")));
    EXPECT_EQ(opened, (std::vector<std::string>{"open kvcolor", "open kvabout", "close kvabout status 1",
                                                "close kvcolor status 0"}));
}

}  // namespace
}  // namespace kv
