// Guide pop-ups with the shipped dialog file: which pop-ups show, and the
// toggles and the guide file they write.
#include "foundation/dialogs/guide.h"

#include <filesystem>

#include "tests/support/foundation/dialog_fixture.h"

namespace kv {
namespace {

// Fixture for the guide pop-ups, with the shipped dialog file installed before each test. The
// tests change the flags through kvguide.dat, set_guide_flag or the toggles in a pop-up, then look
// at the flags in memory, the file on disk and the dialogs opened. Memory and file can differ:
// message_has_guide(0) rebuilds the flags from the file, and write_guide_file stores them.
class GuideTest : public kvtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        install_shipped_dialogs();
    }
    // One flag for each registered pop-up, in the order of guide_numbers(), so the sixth entry
    // belongs to pop-up 7 because there is no 5.
    static std::vector<int> flags() {
        std::vector<int> out;
        for (int n : guide_numbers()) out.push_back(popup_flag(n));
        return out;
    }
};

TEST_F(GuideTest, EveryPopupOfTheDialogFileIsRegistered) {
    EXPECT_EQ(message_has_guide(2), 1);
    EXPECT_EQ(guide_numbers(), (std::vector<std::int32_t>{1, 2, 3, 4, 6, 7, 8, 9, 104, 153}));
    EXPECT_EQ(message_has_guide(5), 0);
    EXPECT_EQ(message_has_guide(-2), 0);
}

TEST_F(GuideTest, APopupSwitchedOffInTheFileShowsOnlyWhenForced) {
    write_home("kvguide.dat", "KVGUIDE 1\nGUIDEOFF 7\n");
    std::string text;
    // One answer is enough for the two calls below, since message 7 is switched off and opens
    // nothing.
    answer({"accept"});
    EXPECT_EQ(get_message(2, text), 1);
    EXPECT_EQ(get_message(7, text), 0);
    answer({"accept"});
    // A negative number forces the pop-up: -7 shows kvtext7 whatever its flag says.
    EXPECT_EQ(show_guide_popup(-7, ""), 1);
    EXPECT_EQ(opened(), (std::vector<std::string>{"kvtext2", "kvtext7"}));
    EXPECT_EQ(text, "Enter angle <>: ");
    // The text stands on the command line while the pop-up is open.
    const std::string prompt = "Select objects for editing: ";
    // The prompt is wiped by returning to the line start, writing one blank more than its length
    // (29 for these 28 characters) and returning again.
    EXPECT_NE(printed_.find(prompt + "\r" + std::string(prompt.size(), ' ') + " \r"), std::string::npos);
    EXPECT_EQ(message_has_guide(7), 0) << "the forced pop-up switched nothing on";
}

TEST_F(GuideTest, GuideFileRules) {
    struct Case {
        const char* file;
        std::vector<int> flags;  // of 1, 2, 3, 4, 6, 7, 8, 9, 104, 153
    };
    // Switching off 8 takes 6, 7 and 9 with it, and 0 switches off everything. A last GUIDEOFF
    // without a number is ignored, a doubled one still takes the number after it, and "//" starts
    // no comment, so 104 and 1 both go off. A wrong word or version in the first line voids the
    // whole file.
    const Case cases[] = {
        {"KVGUIDE 1\nGUIDEOFF 8\n", {1, 1, 1, 1, 0, 0, 0, 0, 1, 1}},
        {"KVGUIDE 1\nGUIDEOFF 0\n", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"KVGUIDE 1\nGUIDEOFF 3\nGUIDEOFF", {1, 1, 0, 1, 1, 1, 1, 1, 1, 1}},
        {"KVGUIDE 1\nGUIDEOFF GUIDEOFF 104 // GUIDEOFF 1\n", {0, 1, 1, 1, 1, 1, 1, 1, 0, 1}},
        {"KVGUIDE 2\nGUIDEOFF 3\n", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"GUIDE 1\nGUIDEOFF 3\n", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        write_home("kvguide.dat", c.file);
        // Rereads the file just written; otherwise the flags of the previous case would still
        // stand.
        message_has_guide(0);
        EXPECT_EQ(flags(), c.flags) << c.file;
    }
    host_remove("C:\\KORA\\kvguide.dat");
    message_has_guide(0);
    EXPECT_EQ(set_guide_flag(7, 0), 1);
    EXPECT_EQ(flags(), (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(set_guide_flag(5, 0), 0);
    // Each flag that is off becomes its own line, so the group of 7 is written as four. With
    // everything on again there is nothing to store and no file remains.
    write_guide_file();
    EXPECT_EQ(guide_file(), "KVGUIDE 1\nGUIDEOFF 6\nGUIDEOFF 7\nGUIDEOFF 8\nGUIDEOFF 9\n");
    set_guide_flag(0, 1);
    write_guide_file();
    EXPECT_EQ(guide_file(), "<none>");
}

// The guide file is replaced whole or not at all: a file in use keeps its
// lines, and a link to a missing file is not followed to create it; both
// are reported with the file's name.
TEST_F(GuideTest, AGuideFileThatCannotBeWrittenStaysAndIsReported) {
    message_has_guide(0);
    // Memory has 3 off while the file says 2, so a write that went through would show in the file.
    set_guide_flag(3, 0);
    write_home("kvguide.dat", "KVGUIDE 1\nGUIDEOFF 2\n");
    host_set_file_in_use("C:\\KORA\\kvguide.dat", 1);
    write_guide_file();
    host_set_file_in_use("C:\\KORA\\kvguide.dat", 0);
    EXPECT_EQ(guide_file(), "KVGUIDE 1\nGUIDEOFF 2\n");
    EXPECT_NE(printed_.find("Cannot write \"C:\\KORA\\kvguide.dat\": the file is in use.\n"), std::string::npos)
        << printed_;

    printed_.clear();
    const kvtest::TempDir outside("outside");
    const auto link = kvtest::home_file(root_.path(), "kvguide.dat");
    // The old file has to go first, because a symlink cannot be created over an existing path. The
    // target never exists, so the link dangles.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(outside / "victim", link);
    write_guide_file();
    EXPECT_FALSE(std::filesystem::exists(outside / "victim"));
    EXPECT_NE(printed_.find("Cannot write \"C:\\KORA\\kvguide.dat\""), std::string::npos) << printed_;
}

TEST_F(GuideTest, TheToggleIsKeptOnlyWhenThePopupIsClosedWithOk) {
    std::string text;
    // Ticking kvdisplayHelp means "do not show again", so the value 1 turns the flag to 0. Cancel
    // then keeps that out of the file.
    answer({"kvdisplayHelp=1", "cancel"});
    EXPECT_EQ(get_message(2, text), 1) << "a tile was used";
    EXPECT_EQ(guide_file(), "<none>");
    EXPECT_EQ(popup_flag(2), 0) << "off in memory until the table is rebuilt";
    message_has_guide(0);
    EXPECT_EQ(popup_flag(2), 1);

    answer({"kvdisplayHelp=1", "accept"});
    EXPECT_EQ(get_message(2, text), 1);
    EXPECT_EQ(guide_file(), "KVGUIDE 1\nGUIDEOFF 2\n");
    // No answer is queued here, because the pop-up must not open.
    EXPECT_EQ(get_message(2, text), 0) << "switched off: no pop-up";

    // Cancelled without touching a tile: the answer is 0.
    answer({"cancel"});
    EXPECT_EQ(get_message(4, text), 0);
    EXPECT_EQ(opened(), (std::vector<std::string>{"kvtext2", "kvtext2", "kvtext4"}));
}

TEST_F(GuideTest, TheTutorialToggleSwitchesTheTutorialAtOnce) {
    std::string text;
    // Unlike kvdisplayHelp, this toggle reaches the file even though the pop-up is cancelled. It
    // switches off the registered numbers from 1 to 9 and leaves 104 and 153 on.
    answer({"kvtutor=1", "cancel"});
    get_message(6, text);
    EXPECT_EQ(guide_file(),
              "KVGUIDE 1\nGUIDEOFF 1\nGUIDEOFF 2\nGUIDEOFF 3\nGUIDEOFF 4\nGUIDEOFF 6\nGUIDEOFF 7\nGUIDEOFF 8\n"
              "GUIDEOFF 9\n");
    answer({"kvtutor=0", "cancel"});
    // Pop-up 6 is itself off now, so it has to be forced open to untick the toggle.
    show_guide_popup(-6, "");
    EXPECT_EQ(guide_file(), "<none>");
}

TEST_F(GuideTest, ThePopupSlideOpensEnlarged) {
    std::string text;
    // Pressing the picture opens kvslide on top of the pop-up. The first accept closes kvslide,
    // the second closes kvtext3.
    answer({"press kvg", "accept", "accept"});
    EXPECT_EQ(get_message(3, text), 1);
    EXPECT_EQ(opened(), (std::vector<std::string>{"kvtext3", "kvslide"}));
    const auto slide = host::dcl::recorded_image("kvslide", "kvslide");
    ASSERT_TRUE(slide);
    ASSERT_EQ(slide->ops.size(), 2u);
    EXPECT_EQ(slide->ops[1].slide, "C:\\KORA\\kvg3.sld");
    // A pop-up without a slide leaves its picture empty.
    answer({"accept"});
    get_message(104, text);
    EXPECT_FALSE(host::dcl::recorded_image("kvtext104", "kvg"));
}

}  // namespace
}  // namespace kv
