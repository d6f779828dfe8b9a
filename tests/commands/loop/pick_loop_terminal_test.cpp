// The pick loop at a terminal: kvhost with koravix loaded on the sample
// plate, KVDIM's prompt line rewritten in place with the candidate status
// and blanked when the status goes away, the ESC key at the pick prompt
// ending the command with nothing kept, the ESC key at the value prompt
// dropping the value typed, and a keyword typed by the user's alias.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/kvhost_terminal.h"

namespace fs = std::filesystem;

namespace {

class PickLoopAtTerminal : public kvtest::KvhostTerminal {
protected:
    // The module loaded, KVDIM started with the tutorial switched off and
    // everything selected: the pick prompt is showing.
    void start_kvdim() {
        ASSERT_NE(until("Command: ").find("Command: "), std::string::npos);
        type("(arxload \"koravix\")\r");
        ASSERT_NE(until("Command: ").find("Command: "), std::string::npos);
        type("KVDIM\r");
        ASSERT_NE(until("Dialog kvtext2: ").find("Dialog kvtext2: "), std::string::npos);
        type("kvtutor=1\r");
        until("Dialog kvtext2: ");
        type("accept\r");
        until("Select objects: ");
        type("ALL\r");
        until("Select objects: ");
        type("\r");
        ASSERT_NE(until("Select object to modify: ").find("Select object to modify: "), std::string::npos);
    }

    void SetUp() override {
        const fs::path root = dir_.path() / "root";
        const fs::path home = root / "C" / "KORAVIX";
        fs::create_directories(home);
        fs::create_directories(root / "C" / "ACAD" / "SUPPORT");
        std::ofstream(root / "C" / "ACAD" / "SUPPORT" / "acad.exe").close();
        std::ofstream(root / "C" / "ACAD" / "SUPPORT" / "KORAPATH.DAT") << "C:\\KORAVIX\n";
        fs::copy_file(KV_KORAVIX, home / "KORAVIX.ARX");
        for (const auto& entry : fs::directory_iterator(fs::path(KV_SOURCE_DIR) / "support")) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".icl" || ext == ".DAT" || ext == ".sld")) {
                fs::copy_file(entry.path(), home / entry.path().filename());
            }
        }
        // The user's alias of the keyword Undo.
        std::ofstream(home / "KVCOM.DAT") << "_Undo zu\n";
        const fs::path drawing = dir_.path() / "plate.dxf";
        fs::copy_file(fs::path(KV_SOURCE_DIR) / "samples" / "plate.dxf", drawing);
        launch({"--root", root.string(), drawing.string()});
    }
};

TEST_F(PickLoopAtTerminal, TheStatusIsRewrittenInPlaceAndEscEndsThePickLoop) {
    start_kvdim();

    type("60,15\r");
    const std::string first = until("1 of 3 objects selected. ");
    EXPECT_NE(first.find("\rSelect object to modify:  1 of 3 objects selected. "), std::string::npos) << first;
    type("60,15\r");
    const std::string second = until("2 of 3 objects selected. ");
    EXPECT_NE(second.find("\rSelect object to modify:  2 of 3 objects selected. "), std::string::npos) << second;

    // A pick on empty space: the status goes, its line is blanked, and the
    // pick says it found nothing.
    type("100,100\r");
    const std::string blanked = until("Select object to modify: ");
    const std::string blanks = "\r" + std::string(50, ' ') + "\r";
    EXPECT_NE(blanked.find(blanks), std::string::npos) << blanked;
    EXPECT_NE(blanked.find("No object found there."), std::string::npos) << blanked;

    type("\x1b");  // the ESC key alone, no Enter
    const std::string ended = until("Command: ");
    EXPECT_NE(ended.find("Command: "), std::string::npos) << ended;
    type("(getvar \"DBMOD\")\r");
    const std::string dbmod = until("Command: ");
    EXPECT_NE(dbmod.find("0"), std::string::npos) << dbmod;
    quit();
}

// A width accepted, then a second value for it dropped with the ESC key at
// the value prompt (the width stays 75), then the user's alias "zu" of Undo
// at the pick prompt takes the width back: the command ends with nothing
// changed.
TEST_F(PickLoopAtTerminal, EscAtTheValuePromptAndAKeywordAlias) {
    start_kvdim();
    type("30,-12\r");
    until("1 of 2 objects selected. ");
    type("\r");
    until("Enter length <60>: ");
    type("75\r");
    until("Enter length <75>: ");
    type("\r");
    until("Select another object to modify: ");
    type("30,-12\r");
    until("1 of 2 objects selected. ");
    type("\r");
    until("Enter length <75>: ");
    type("80\r");
    until("Enter length <80>: ");
    type("\x1b");  // the ESC key alone: the value 80 goes
    const std::string dropped = until("Select another object to modify: ");
    EXPECT_NE(dropped.find("Select another object to modify: "), std::string::npos) << dropped;
    type("zu\r");
    until("Select another object to modify: ");
    type("\r");
    until("Command: ");
    type("(getvar \"DBMOD\")\r");
    const std::string dbmod = until("Command: ");
    EXPECT_NE(dbmod.find("\n0"), std::string::npos) << "the undone width left the drawing as read: " << dbmod;
    quit();
}

// With the tutorial switched off, "?" at the pick prompt and at the value
// prompt opens no tutorial dialog. The ESC key and Enter arriving at once
// (pasted input) at the value prompt: the ESC drops the value and the Enter
// answers the pick prompt, which ends the command with nothing changed.
TEST_F(PickLoopAtTerminal, QuestionMarkWithTheTutorialOffAndEscThenEnterAtOnce) {
    start_kvdim();
    type("?\r");
    const std::string at_pick = until("Select object to modify: ");
    EXPECT_EQ(at_pick.find("Dialog kvtext"), std::string::npos) << at_pick;
    type("30,-12\r");
    until("1 of 2 objects selected. ");
    type("\r");
    until("Enter length <60>: ");
    type("?\r");
    const std::string at_value = until("Enter length <60>: ");
    EXPECT_EQ(at_value.find("Dialog kvtext"), std::string::npos) << at_value;
    type("75\r");
    until("Enter length <75>: ");
    type("\x1b\r");
    const std::string ended = until("Command: ");
    EXPECT_NE(ended.find("Command: "), std::string::npos) << ended;
    type("(getvar \"DBMOD\")\r");
    const std::string dbmod = until("Command: ");
    EXPECT_NE(dbmod.find("\n0"), std::string::npos) << "the dropped width left the drawing as read: " << dbmod;
    quit();
}

}  // namespace
