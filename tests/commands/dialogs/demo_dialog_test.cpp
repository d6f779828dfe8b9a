// The demo dialog driven from console lines: the names taken from dir.txt,
// the sample list it builds, the bitmaps KVDEMO removes from the program
// directory (and only from there), the list and switch tiles, the start-up
// file, and the name an unnamed drawing is saved under.
#include "commands/dialogs/demo_dialog.h"

#include <string>
#include <vector>

#include "host/session/session.h"
#include "tests/commands/dialogs/shown_tiles.h"
#include "tests/support/foundation/dialog_fixture.h"

namespace kv {
namespace {

// Most tests lay out files below C:\KORA and C:\ACAD, queue console answers where a dialog is to
// open, call one function of the dialog, and then check the host files, the transcript or the
// dialog log. Answers are queued before demo_dialog() runs, and each queue ends in cancel so that
// the last dialog closes. The sample list lives on between calls, so the fixture resets it before
// and after each test. Without that, one test's current sample could become the next one's
// fallback.
constexpr const char* kSamples = "C:\\KORA\\samples";
constexpr const char* kProgramDir = "C:\\ACAD\\SUPPORT";

class DemoDialog : public kvtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        reset_demo_dialog();
        install_shipped_dialogs();
        host::install_session();
        host::new_session_drawing();
        host_mkdir(kSamples);
        // The parent is made before its subfolder, so that SUPPORT has a place to go.
        host_mkdir("C:\\ACAD");
        host_mkdir(kProgramDir);
        // The file is empty, so only its presence can matter. The bitmap test checks that it is
        // still there afterwards.
        kvtest::write_host_file("C:\\ACAD\\SUPPORT\\acad.exe", "");
    }
    void TearDown() override {
        reset_demo_dialog();
        DialogTest::TearDown();
    }
    // A failed ASSERT leaves only this helper, not the test that called it. The test runs on with
    // the failure recorded, and the path in the message tells which file was not written.
    static void make_file(const std::string& path) { ASSERT_TRUE(kvtest::write_host_file(path.c_str(), "x")) << path; }
    static void make_samples(const std::vector<std::string>& names) {
        for (const std::string& name : names) make_file(std::string(kSamples) + "\\" + name);
    }
    // Each line gets a CR LF ending, the last one too. The home folder is C:\KORA, which is why a
    // later test removes the same file as C:\KORA\dir.txt.
    void write_dir_list(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        write_home("dir.txt", text);
    }
    static bool exists(const char* path) { return host_exists(path) == 1; }
};

// The name starts after the last character before the extension that is not part of a word. The
// hyphen in PART-2.DWG therefore leaves 2.DWG, while the underscore in A_B1.dwg stays. Text after
// the extension is dropped, and the extension must match in case.
TEST_F(DemoDialog, ListedNamesAreTheWordBeforeTheExtension) {
    const struct {
        const char* line;
        const char* extension;
        const char* name;  // null: none
    } cases[] = {
        {"   14336 SAMPLES\\CRANK.DWG", ".DWG", "CRANK.DWG"},
        {"SAMPLES\\PART-2.DWG", ".DWG", "2.DWG"},
        {"  512 A_B1.dwg  x", ".dwg", "A_B1.dwg"},
        {"C:\\WINDOWS\\..\\..\\EVIL.BMP", ".BMP", "EVIL.BMP"},
        // No separator at position 1 or later.
        {"CRANK.DWG", ".DWG", nullptr},
        {"X.DWG", ".DWG", nullptr},
        // The extension at the first character, or nothing before it.
        {".DWG", ".DWG", nullptr},
        {"SAMPLES\\.DWG", ".DWG", nullptr},
        {"SAMPLES\\CRANK.DWG", ".dwg", nullptr},
        // An extension of two characters is refused.
        {"SAMPLES\\A.B", ".B", nullptr},
    };
    for (const auto& c : cases) {
        // The marker shows that a refused line leaves the output string as it was, rather than
        // emptying it.
        std::string name = "<unchanged>";
        const int found = extract_listed_name(c.line, c.extension, name);
        EXPECT_EQ(found, c.name != nullptr ? 1 : 0) << c.line;
        EXPECT_EQ(name, c.name != nullptr ? c.name : "<unchanged>") << c.line;
    }
}

TEST_F(DemoDialog, TheListHoldsListedDrawingsOfTheSamplesFolder) {
    make_samples({"crank.dwg", "2.DWG", "X.DWG", "A_NAME_OF_MORE_THAN_32_CHARACTERS.DWG"});
    make_file("C:\\KORA\\far.dwg");
    // PART-2.DWG is read as 2.DWG, which is why the sample on disk has that short name.
    // MISSING.DWG has no file and KVLOGO.SLD has another extension, so neither is listed.
    write_dir_list({"   14336 SAMPLES\\X.DWG", "    2048 SAMPLES\\PART-2.DWG", "     512 SAMPLES\\MISSING.DWG",
                    "     100 ..\\far.dwg", "     100 SAMPLES\\A_NAME_OF_MORE_THAN_32_CHARACTERS.DWG",
                    "     300 SAMPLES\\KVLOGO.SLD", "   14336 SAMPLES\\crank.dwg"});
    build_sample_list();
    // far.dwg lies outside the samples folder; the long name does not fit
    // a slot of the list.
    EXPECT_EQ(sample_list().names, (std::vector<std::string>{"X.DWG", "2.DWG", "crank.dwg"}));
    // crank.dwg is created first but listed last in dir.txt. The list follows the order of
    // dir.txt, which puts it at index 2.
    EXPECT_EQ(sample_list().selected, 2) << "the default sample is selected";
    EXPECT_EQ(sample_list().current_name, "crank.dwg");
}

TEST_F(DemoDialog, TheListStopsAtOneHundredAndFallsBackToTheCurrentSample) {
    std::vector<std::string> names;
    std::vector<std::string> lines;
    // Numbering from 1 makes the hundredth entry S100.DWG. The five names after it exist on disk
    // and are listed too, so only the limit can keep them out.
    for (int i = 1; i <= 105; ++i) {
        names.push_back("S" + std::to_string(i) + ".DWG");
        lines.push_back(" 10 SAMPLES\\" + names.back());
    }
    make_samples(names);
    write_dir_list(lines);
    build_sample_list();
    ASSERT_EQ(sample_list().names.size(), 100u);
    EXPECT_EQ(sample_list().names.back(), "S100.DWG");
    EXPECT_EQ(sample_list().selected, 0) << "without the default sample the first is selected";
    EXPECT_EQ(sample_list().current_name, "S1.DWG");

    // Without dir.txt only the current sample is listed, when it exists.
    host_remove("C:\\KORA\\dir.txt");
    // The current sample is still S1.DWG from the build before, so these builds depend on their
    // order. Once that file is gone as well, the list is empty and the selection is -1.
    build_sample_list();
    EXPECT_EQ(sample_list().names, (std::vector<std::string>{"S1.DWG"}));
    host_remove("C:\\KORA\\samples\\S1.DWG");
    build_sample_list();
    EXPECT_TRUE(sample_list().names.empty());
    EXPECT_EQ(sample_list().selected, -1);
}

// Only the file name of a listed line counts, and it is looked up in the program directory.
// BITMAPS\intro.bmp therefore removes SUPPORT\intro.bmp, while both lines for OUT.BMP find nothing
// there. PLAIN.TXT is listed and present but has no bitmap extension.
TEST_F(DemoDialog, OnlyListedBitmapsDirectlyInTheProgramDirectoryAreRemoved) {
    make_file("C:\\ACAD\\SUPPORT\\LOGO.BMP");
    make_file("C:\\ACAD\\SUPPORT\\intro.bmp");
    make_file("C:\\ACAD\\SUPPORT\\KEEP.BMP");
    make_file("C:\\KORA\\OUT.BMP");
    make_file("C:\\ACAD\\SUPPORT\\PLAIN.TXT");
    write_dir_list({"    1234 SUPPORT\\LOGO.BMP", "     100 BITMAPS\\intro.bmp", "     100 ..\\..\\KORA\\OUT.BMP",
                    "     100 C:\\KORA\\OUT.BMP", "     100 SUPPORT\\PLAIN.TXT"});
    remove_listed_bitmaps();
    EXPECT_FALSE(exists("C:\\ACAD\\SUPPORT\\LOGO.BMP"));
    EXPECT_FALSE(exists("C:\\ACAD\\SUPPORT\\intro.bmp"));
    EXPECT_TRUE(exists("C:\\ACAD\\SUPPORT\\KEEP.BMP")) << "not listed";
    EXPECT_TRUE(exists("C:\\KORA\\OUT.BMP")) << "a listed folder is never followed";
    EXPECT_TRUE(exists("C:\\ACAD\\SUPPORT\\PLAIN.TXT"));
    EXPECT_TRUE(exists("C:\\ACAD\\SUPPORT\\acad.exe"));
}

TEST_F(DemoDialog, ListAndOpenSwitchShowWhatAcceptingOpens) {
    make_samples({"crank.dwg", "GEAR.DWG"});
    write_dir_list({" 10 SAMPLES\\crank.dwg", " 20 SAMPLES\\GEAR.DWG"});
    // The first show has crank.dwg selected and the second GEAR.DWG. Index 7 is beyond the two
    // entries and gives the INDEX message, and OpenFlag=0 then leaves the bare path without
    // "Open:" and the closing dot.
    answer({"show", "PartList=1", "show", "PartList=7", "show", "OpenFlag=0", "show", "cancel"});
    EXPECT_EQ(demo_dialog(), 0);
    const auto items = host::dcl::recorded_list("kvdemo", "PartList");
    ASSERT_TRUE(items.has_value());
    EXPECT_EQ(*items, (std::vector<std::string>{"crank.dwg", "GEAR.DWG"}));
    const std::vector<std::string> shown = {"Open:C:\\KORA\\samples\\crank.dwg.", "Open:C:\\KORA\\samples\\GEAR.DWG.",
                                            "INDEX: 7", "C:\\KORA\\samples\\GEAR.DWG"};
    std::size_t at = 0;
    for (const std::string& line : host::transcript()) {
        // The position moves on only when the next expected text turns up, so the four must appear
        // in this order, with other lines allowed between them. The quotes make the whole value
        // match; without them the bare path would also be found inside the "Open:" text.
        if (at < shown.size() && line.find(" error ") != std::string::npos &&
            line.find("\"" + shown[at] + "\"") != std::string::npos)
            ++at;
    }
    EXPECT_EQ(at, shown.size()) << printed_;
    // The list tile keeps the refused 7 while the selection behind it stays on GEAR.DWG.
    EXPECT_EQ(kvtest::shown_tile("PartList"), "7 (disabled)");
    EXPECT_EQ(sample_list().current_name, "GEAR.DWG") << "the last good choice stays";
    bool demo_button_disabled = false;
    for (const std::string& line : host::transcript()) {
        // Each RunDemo line overwrites the result, so the last show decides.
        if (line.find(" RunDemo ") != std::string::npos)
            demo_button_disabled = line.find("(disabled)") != std::string::npos;
    }
    EXPECT_TRUE(demo_button_disabled) << "no demo program installed";
}

// The switch works in reverse to the file: 0 creates KORADEMO.DAT and 1 removes it.
TEST_F(DemoDialog, TheStartupSwitchMakesAndRemovesKorademoDat) {
    answer({"StartupFlag=0", "show", "cancel"});
    EXPECT_EQ(demo_dialog(), 0);
    ASSERT_TRUE(home_has("KORADEMO.DAT"));
    EXPECT_EQ(read_home("KORADEMO.DAT"),
              "Koravista V2.1\n korademo.dat\n KVDEMO dialog box will display on startup because this file "
              "exists.\n");
    EXPECT_EQ(kvtest::shown_tile("StartupFlag"), "0");

    answer({"show", "StartupFlag=1", "show", "cancel"});
    EXPECT_EQ(demo_dialog(), 0);
    EXPECT_FALSE(home_has("KORADEMO.DAT"));
    EXPECT_EQ(kvtest::shown_tile("StartupFlag"), "1");
    EXPECT_EQ(printed_.find("online help is turned off"), std::string::npos);
}

TEST_F(DemoDialog, SixStartupClicksTurnTheGuidesOff) {
    message_has_guide(0);
    set_guide_flag(3, 0);
    // Pop-up 2 must read 1 beforehand, or its 0 at the end would prove nothing.
    ASSERT_EQ(popup_flag(2), 1);
    answer({"StartupFlag=0", "StartupFlag=1", "StartupFlag=0", "StartupFlag=1", "StartupFlag=0", "StartupFlag=1",
            "cancel"});
    EXPECT_EQ(demo_dialog(), 0);
    EXPECT_NE(printed_.find("\nKVDIM and KVORIG online help is turned off 6\n"), std::string::npos) << printed_;
    for (const int n : {1, 2, 4, 6}) EXPECT_EQ(popup_flag(n), 0) << n;
    EXPECT_EQ(popup_flag(3), 1);
    EXPECT_TRUE(home_has("kvguide.dat"));
}

TEST_F(DemoDialog, RunDemoStartsTheProgramAndReopensOnWindowsNt) {
    write_home("DEMO.EXE", "program");
    write_home("DEMO.DBD", "data");
    // The first dialog takes show and the button, the reopened one takes show and cancel. The
    // check for unread answers below confirms that both pairs were used.
    answer({"show", "press RunDemo", "show", "cancel"});
    EXPECT_EQ(demo_dialog(), 0);
    std::vector<std::string> opened;
    for (const std::string& line : dialog_log()) {
        if (line.rfind("open kvdemo", 0) == 0) opened.push_back(line);
    }
    EXPECT_EQ(opened.size(), 2u) << "the dialog comes back after the demo program";
    std::string transcript;
    for (const std::string& line : host::transcript()) transcript += line + "\n";
    // The host's refusal is enough to show that a start was attempted, so no program has to run.
    EXPECT_NE(transcript.find("SHELL refused"), std::string::npos) << transcript;
    EXPECT_EQ(unread_answers(), 0u);

    // Without its data file the program is offered but not started.
    host_remove("C:\\KORA\\DEMO.DBD");
    // The SHELL line of the first run must go, or the check for its absence below would fail.
    host::transcript_clear();
    answer({"press RunDemo", "cancel"});
    EXPECT_EQ(demo_dialog(), 0);
    transcript.clear();
    for (const std::string& line : host::transcript()) transcript += line + "\n";
    EXPECT_EQ(transcript.find("SHELL"), std::string::npos) << transcript;
}

// The number goes up from 1 until a free name is found. With UNNAMED.dwg and UNNAMED1.dwg taken,
// the result is UNNAMED2.dwg.
TEST_F(DemoDialog, AnUnnamedDrawingIsNeverSavedOverAFile) {
    EXPECT_EQ(unnamed_drawing_path(), "C:\\ACAD\\UNNAMED.dwg");
    make_file("C:\\ACAD\\UNNAMED.dwg");
    make_file("C:\\ACAD\\UNNAMED1.dwg");
    EXPECT_EQ(unnamed_drawing_path(), "C:\\ACAD\\UNNAMED2.dwg");
}

}  // namespace
}  // namespace kv
