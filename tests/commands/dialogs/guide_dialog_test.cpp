// The KVGUIDE dialog with the shipped dialog file: its switches of groups of
// pop-ups, kept in the guide file, and its tours, each pop-up of a tour
// shown once.
#include "commands/dialogs/guide_dialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/dialogs/guide.h"
#include "tests/support/foundation/dialog_fixture.h"

namespace kv {
namespace {

class GuideDialog : public kvtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        reset_guide_dialog();
        install_shipped_dialogs();
    }
    void TearDown() override {
        reset_guide_dialog();
        DialogTest::TearDown();
    }
};

TEST_F(GuideDialog, GuideDialogSwitchesGroupsAndKeepsThemInTheFile) {
    answer({"press kvAllOff", "accept"});
    EXPECT_EQ(guide_dialog(), 1);
    EXPECT_EQ(guide_file(),
              "KVGUIDE 1\nGUIDEOFF 1\nGUIDEOFF 2\nGUIDEOFF 3\nGUIDEOFF 4\nGUIDEOFF 6\nGUIDEOFF 7\nGUIDEOFF 8\n"
              "GUIDEOFF 9\nGUIDEOFF 104\nGUIDEOFF 153\n");
    answer({"press kvAllOn", "press kvDimOff", "cancel"});
    EXPECT_EQ(guide_dialog(), 0);
    EXPECT_EQ(guide_file(),
              "KVGUIDE 1\nGUIDEOFF 1\nGUIDEOFF 2\nGUIDEOFF 4\nGUIDEOFF 6\nGUIDEOFF 7\nGUIDEOFF 8\nGUIDEOFF 9\n");
    answer({"press kvDimOn", "press kvOrigOff", "accept"});
    guide_dialog();
    EXPECT_EQ(guide_file(), "KVGUIDE 1\nGUIDEOFF 3\n");
    answer({"press kvOrigOn", "accept"});
    guide_dialog();
    EXPECT_EQ(guide_file(), "<none>");
}

TEST_F(GuideDialog, ATourShowsEachOfItsPopupsOnceEvenWhenSwitchedOff) {
    write_home("kvguide.dat", "KVGUIDE 1\nGUIDEOFF 0\n");
    // The dimension tour: 2, 4, 7 and 1, then the dialog again.
    answer({"press kvDimTour", "accept", "accept", "accept", "accept", "accept"});
    EXPECT_EQ(guide_dialog(), 1);
    EXPECT_EQ(opened(), (std::vector<std::string>{"kvguide", "kvtext2", "kvtext4", "kvtext7", "kvtext1", "kvguide"}));
    EXPECT_EQ(message_has_guide(2), 0) << "still off after the tour";
    // The origin tour stops at the first pop-up cancelled untouched.
    std::size_t seen = opened().size();
    answer({"press kvOrigTour", "cancel", "cancel"});
    EXPECT_EQ(guide_dialog(), 0);
    EXPECT_EQ(opened(seen), (std::vector<std::string>{"kvguide", "kvtext3", "kvguide"}));
    // Every pop-up in file order, once.
    seen = opened().size();
    answer({"press kvAllTour", "accept", "accept", "accept", "accept", "accept", "accept", "accept", "accept", "accept",
            "accept", "accept"});
    guide_dialog();
    EXPECT_EQ(opened(seen),
              (std::vector<std::string>{"kvguide", "kvtext1", "kvtext2", "kvtext3", "kvtext4", "kvtext6", "kvtext7",
                                        "kvtext8", "kvtext9", "kvtext104", "kvtext153", "kvguide"}));
    EXPECT_EQ(unread_answers(), 0u);
}

}  // namespace
}  // namespace kv
