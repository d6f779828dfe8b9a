// The About dialog driven from console lines: its texts by release and
// platform, OK and cancel, help, and the logo of another dialog opening it.
#include "foundation/dialogs/about_dialog.h"

#include "foundation/host_access/system_variables.h"
#include "tests/support/foundation/dialog_fixture.h"

namespace kv {
namespace {

class AboutDialog : public kvtest::DialogTest {
protected:
    static std::string tile_text(const char* key) {
        // The dialog's tiles as "show" printed them.
        for (const std::string& line : host::transcript()) {
            const std::string head = "text " + std::string(key) + " = \"";
            const auto at = line.find(head);
            if (at != std::string::npos) return line.substr(at + head.size(), line.size() - at - head.size() - 1);
        }
        return "<not shown>";
    }
};

TEST_F(AboutDialog, ShowsTheVersionAndTheHostItRunsWith) {
    install_shipped_dialogs();
    answer({"show", "press help", "accept"});
    EXPECT_EQ(about_dialog(), 1);
    // Release 14 keeps the strings of system variables, and the version says so.
    EXPECT_EQ(tile_text("version"), "Koravista Version 3.0.5 Build 71 July 18, 1997 f");
    EXPECT_EQ(tile_text("acadver"), "For use with AutoCAD R14 for Windows NT");
    EXPECT_EQ(tile_text("cpright"), notice_text());
    EXPECT_NE(printed_.find("\nHelp file \"\", topic \"\", command 3.\n"), std::string::npos) << printed_;
    EXPECT_EQ(dialog_log().back(), "close kvabout status 1 at 200,150");

    answer({"cancel"});
    EXPECT_EQ(about_dialog(), 0);
}

TEST_F(AboutDialog, OnRelease13OnWindows95) {
    install_shipped_dialogs();
    host::sysvar_put("ACADVER", host::VarValue::of_string("13_c4a"));
    reset_system_variables();  // the string policy is decided again, from release 13
    set_platform("Microsoft Windows Version 4.00 (x86)");
    answer({"show", "accept"});
    EXPECT_EQ(about_dialog(), 1);
    EXPECT_EQ(tile_text("acadver"), "For use with AutoCAD R13_c4 for Windows 95");
    EXPECT_EQ(tile_text("version"), "Koravista Version 3.0.5 Build 71 July 18, 1997") << "release 13 releases them";
}

TEST_F(AboutDialog, WithoutADialogFileNothingOpens) {
    EXPECT_EQ(about_dialog(), 0);
    EXPECT_EQ(printed_, "Error <31> loading file DIALOG_NAME <koravix.dcl>.\n");
    EXPECT_TRUE(dialog_log().empty());
}

}  // namespace
}  // namespace kv
