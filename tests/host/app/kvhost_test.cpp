// kvhost end to end: a script loads the example module, calls its functions
// with arguments and answers its prompts, and the console output matches;
// drawings are opened, found in and saved; bad command lines and failed
// saves end with a message and a non-zero status.
#include "tests/support/dxf_builder.h"
#include "tests/support/kvhost_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The drawing holds one line and nothing else, so the tests can search a saved file for LINE to
// learn whether the entity is still in it, and --list has to count one entity.
const std::string kLineDxf = kvtest::entities_drawing({kvtest::line("", "0", 0, 0, 3, 4)});

// googletest makes a new fixture object for each test, so each has its own runner, while the runs
// within one test share the work and root folders and see the files that earlier runs left there.
class Kvhost : public ::testing::Test {
protected:
    // kvhost with the test's root (see KvhostRunner) and these arguments.
    kvtest::KvhostRun kvhost(const std::vector<std::string>& args) const { return runner_.run(args); }
    // The script always goes to session.scr, so a test that needs several scripts runs each one
    // before it writes the next.
    std::string script(const std::string& text) const { return runner_.write("session.scr", text).string(); }

    // Declared before dir_, whose initialiser calls it: members are initialised in the order of
    // their declaration.
    kvtest::KvhostRunner runner_;
    // work/ holds the drawings and scripts, root/ is the host's file root.
    const fs::path dir_ = runner_.work().parent_path();
};

TEST_F(Kvhost, ScriptLoadsTheModuleCallsItAndAnswersItsPrompts) {
    const std::string m = KV_EXAMPLE_MODULE;
    const std::string file = fs::path(m).filename().string();
    std::string s = script("(arxload \"" + m +
                           "\")\n"
                           "(kvex-add 2 3)\n"
                           "(setq p (kvex-describe \"bolt\" '(0.0 0.0 0.0)))\n"
                           "kvexask\n"
                           "-1\n"
                           "4\n"
                           "\n"
                           "(arxunload \"" +
                           file +
                           "\")\n"
                           "(kvex-add 1)\n"
                           "nosuchcommand\n"
                           "QUIT\n"
                           "(princ \"never read\")\n");
    kvtest::KvhostRun r = kvhost({"--batch", "--script", s});
    EXPECT_EQ(r.status, 1);  // two lines failed, and the batch says which
    const std::string expected = "Command: (arxload \"" + m +
                                 "\")\n"
                                 "Example module loaded\n"
                                 "\"" +
                                 m +
                                 "\"\n"
                                 "Command: (kvex-add 2 3)\n"
                                 "5\n"
                                 "Command: (setq p (kvex-describe \"bolt\" '(0.0 0.0 0.0)))\n"
                                 "(\"BOLT\" 4 (1.0 1.0 1.0))\n"
                                 "Command: kvexask\n"
                                 "\n"
                                 "Number of holes: -1\n"
                                 "Value must be positive.\n"
                                 "\n"
                                 "Number of holes: 4\n"
                                 "\n"
                                 "Depth [Through/Blind] <Through>: \n"
                                 "\n"
                                 "4 holes, Through\n"
                                 "Command: (arxunload \"" +
                                 file +
                                 "\")\n"
                                 "Example module unloaded\n"
                                 "\"" +
                                 file +
                                 "\"\n"
                                 "Command: (kvex-add 1)\n"
                                 "; error: no function definition: KVEX-ADD\n"
                                 "Command: nosuchcommand\n"
                                 "Unknown command \"NOSUCHCOMMAND\".\n"
                                 "Command: QUIT\n"
                                 "kvhost: " +
                                 s +
                                 ":9: failed: (kvex-add 1)\n"
                                 "kvhost: " +
                                 s + ":10: failed: nosuchcommand\n";
    // The whole output is compared, so it also shows that nothing after QUIT was read: the princ
    // line appears neither as an echo nor as a result.
    EXPECT_EQ(r.output, expected);
}

TEST_F(Kvhost, ScriptStartsAnExternalProgramAndCallsIt) {
    const std::string prog = KV_EXAMPLE_PROGRAM;
    std::string s = script("(xload \"" + prog +
                           "\")\n"
                           "(kvext-twice 21)\n"
                           "(xunload \"" +
                           prog +
                           "\")\n"
                           "(kvext-twice 1)\n");
    kvtest::KvhostRun r = kvhost({"--batch", "--script", s});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "Command: (xload \"" + prog + "\")\n\"" + prog +
                            "\"\n"
                            "Command: (kvext-twice 21)\n42\n"
                            "Command: (xunload \"" +
                            prog + "\")\n\"" + prog +
                            "\"\n"
                            "Command: (kvext-twice 1)\n; error: no function definition: KVEXT-TWICE\n"
                            "Command: \n"
                            "kvhost: " +
                            s + ":4: failed: (kvext-twice 1)\n");
}

TEST_F(Kvhost, OpensFindsBesideTheDrawingRunsTheStartupFileAndSaves) {
    fs::path in = dir_ / "work" / "part.dxf";
    std::ofstream(in) << kLineDxf;
    std::ofstream(dir_ / "work" / "KVSET.DAT") << "settings";
    fs::create_directories(dir_ / "root" / "C" / "ACAD" / "SUPPORT");
    std::ofstream(dir_ / "root" / "C" / "ACAD" / "SUPPORT" / "acad.lsp") << "(princ \"start-up file ran\\n\")(princ)\n";
    fs::path out = dir_ / "work" / "out.dxf";
    // The file on disk is KVSET.DAT, so the lower-case name also checks that case is ignored.
    // C:\COPY.DXF has to land in root/C.
    std::string s = script(
        "(findfile \"kvset.dat\")\n"
        "SAVEAS C:\\COPY.DXF\n");
    kvtest::KvhostRun r = kvhost({"--batch", "--script", s, "-o", out.string(), in.string()});
    EXPECT_EQ(r.status, 0) << r.output;
    // Position 0 means the start-up file ran before the first prompt was printed.
    EXPECT_EQ(r.output.find("start-up file ran\n"), 0u) << r.output;
    // Z: stands for the drawing's folder. Lisp prints a backslash in a string as two, and C++
    // needs each of those written as two again, hence the four.
    EXPECT_NE(r.output.find("\"Z:\\\\KVSET.DAT\"\n"), std::string::npos) << r.output;  // the drawing's folder
    ASSERT_TRUE(fs::exists(out));
    ASSERT_TRUE(fs::exists(dir_ / "root" / "C" / "COPY.DXF"));
    std::ifstream saved(out);
    std::stringstream text;
    text << saved.rdbuf();
    EXPECT_NE(text.str().find("LINE"), std::string::npos);
}

TEST_F(Kvhost, OpenAsksBeforeDroppingChangesAndSavesThemOnNo) {
    fs::path a = dir_ / "work" / "a.dxf";
    fs::path b = dir_ / "work" / "b.dxf";
    std::ofstream(a) << kLineDxf;
    // This drawing has only a circle, so the type of its last entity tells which of the two
    // drawings is open.
    std::ofstream(b)
        << "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n1.0\n20\n1.0\n30\n0.0\n40\n2.0\n0\nENDSEC\n0\nEOF\n";
    // _N answers the discard question, which saves a.dxf under its own name first; the line after
    // it is then the name to open.
    std::string s = script(
        "(command \"_.ERASE\" (entlast) \"\")\n"
        "OPEN\n_N\n" +
        b.string() +
        "\n"
        "(cdr (assoc 0 (entget (entlast))))\n");
    kvtest::KvhostRun r = kvhost({"--batch", "--script", s, a.string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("Really want to discard all changes to drawing? <N>: _N\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Saving the drawing to " + a.string() + ".\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\"CIRCLE\"\n"), std::string::npos) << r.output;
    std::ifstream saved(a);
    std::stringstream text;
    text << saved.rdbuf();
    EXPECT_EQ(text.str().find("LINE"), std::string::npos);  // the erase was saved before the switch
}

TEST_F(Kvhost, FailuresEndWithAMessageAndAStatus) {
    fs::path in = dir_ / "work" / "part.dxf";
    std::ofstream(in) << kLineDxf;
    // A save that cannot be written leaves nothing behind and fails.
    fs::path out = dir_ / "missing" / "out.dxf";
    kvtest::KvhostRun r = kvhost({"--batch", "-o", out.string(), in.string()});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("cannot save"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(out));
    // A drawing that cannot be read.
    std::ofstream(dir_ / "work" / "bad.dxf") << "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnot a number\n";
    r = kvhost({"--batch", (dir_ / "work" / "bad.dxf").string()});
    EXPECT_NE(r.status, 0);
    r = kvhost({"--batch", (dir_ / "work" / "none.dxf").string()});
    // A drawing or script that is not there gives status 1; a command line kvhost does not accept
    // gives 2.
    EXPECT_EQ(r.status, 1);
    r = kvhost({"--release", "15"});
    EXPECT_EQ(r.status, 2);
    r = kvhost({"--frobnicate"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("usage: kvhost"), std::string::npos);
    r = kvhost({"--batch", "--script", (dir_ / "work" / "no-script.scr").string()});
    EXPECT_EQ(r.status, 1);
}

TEST_F(Kvhost, HelpAndList) {
    kvtest::KvhostRun r = kvhost({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output.find("usage: kvhost"), 0u);
    fs::path in = dir_ / "work" / "part.dxf";
    std::ofstream(in) << kLineDxf;
    r = kvhost({"--list", in.string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("LINE"), std::string::npos) << r.output;
}

// Every file command takes the same names: relative to the drawing's folder
// (not kvhost's working folder), quotes removed, the extension added,
// Windows-style names under the root; DWGNAME and DWGPREFIX follow SAVEAS.
// A start-up file beside the drawing never runs; the one in the root's
// support folder does.
TEST_F(Kvhost, FileCommandsShareOnePathRuleAndDrawingFoldersRunNothing) {
    // The drawing sits one folder below the script, so a relative name resolved against the
    // script's folder would end up in the wrong place and be noticed.
    fs::create_directories(dir_ / "work" / "sub");
    fs::path in = dir_ / "work" / "sub" / "b.dxf";
    std::ofstream(in) << kLineDxf;
    std::ofstream(dir_ / "work" / "sub" / "acad.lsp") << "(princ \"planted file ran\\n\")(princ)\n";
    fs::create_directories(dir_ / "root" / "C" / "ACAD" / "SUPPORT");
    std::ofstream(dir_ / "root" / "C" / "ACAD" / "SUPPORT" / "acad.lsp") << "(princ \"support file ran\\n\")(princ)\n";
    // The order matters. The first SAVEAS keeps the drawing in work/sub, so view.sld is written
    // there, read again by SLIDESVG and found by findfile under Z:. Only then does the second
    // SAVEAS move the drawing to C:, after which DWGNAME and DWGPREFIX have to name the new place.
    // The last SVGOUT takes a full native path, which is used as it stands apart from the added
    // extension.
    std::string s = script(
        "SAVEAS\n\"with space\"\n"
        "(getvar \"DWGNAME\")\n"
        "MSLIDE\nview\n"
        "SVGOUT\nC:\\Screen\n"
        "SLIDESVG\nview\nc:/slide\n"
        "(findfile \"view.sld\")\n"
        "SAVEAS\nc:\\moved\n"
        "(getvar \"DWGNAME\")\n"
        "(getvar \"DWGPREFIX\")\n"
        "SVGOUT\n" +
        (dir_ / "work" / "native").string() + "\n");
    kvtest::KvhostRun r = kvhost({"--batch", "--script", s, in.string()});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("planted file ran"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("support file ran"), std::string::npos) << r.output;
    const fs::path c = dir_ / "root" / "C";
    for (const fs::path& p : {dir_ / "work" / "sub" / "with space.dxf", dir_ / "work" / "sub" / "view.sld",
                              c / "Screen.svg", c / "slide.svg", c / "moved.dxf", dir_ / "work" / "native.svg"}) {
        EXPECT_TRUE(fs::is_regular_file(p)) << p << "\n" << r.output;
    }
    EXPECT_NE(r.output.find("\"with space\"\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\"Z:\\\\view.sld\"\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\"moved\"\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\"C:\\\\\"\n"), std::string::npos) << r.output;
}

TEST_F(Kvhost, AModuleThatEndsTheProgramIsAFailure) {
    fs::path out = dir_ / "work" / "out.dxf";
    std::string s = script(std::string("(arxload \"") + KV_EXITING_MODULE + "\")\n");
    kvtest::KvhostRun r = kvhost({"--batch", "--script", s, "-o", out.string()});
    EXPECT_NE(r.status, 0) << r.output;
    // The script does no more than load the module, so loading alone ends the process. The message
    // is checked as well, since a status would not say why the run stopped.
    EXPECT_NE(r.output.find("kvhost: a module ended the program"), std::string::npos) << r.output;
}

// Whether a script that changed the drawing may end as it does, and what is
// left on disk: changes go only where the user said, never silently nowhere.
TEST_F(Kvhost, UnsavedChangesAreNeverDroppedSilently) {
    // entlast is the drawing's one line, so this leaves the drawing empty and with a change to
    // save.
    const std::string erase = "(command \"_.ERASE\" (entlast) \"\")\n";
    struct Case {
        const char* name;
        std::string script;
        int status;
        // An empty text is found in any output, so the cases that use one rest on the status and
        // the file.
        const char* said;      // in the output
        bool drawing_changed;  // part.dxf lost its line
    };
    // The answer may follow QUIT on the same line or stand on the next. QUIT N goes back to the
    // prompt, so the script then runs out with the change still unsaved and the status is 1. In
    // the OPEN case LIST is neither Y nor N, so the question is put again and the script ends
    // without an answer.
    const Case cases[] = {
        {"end of script", erase, 1, "unsaved changes, which were not saved", false},
        {"QUIT unanswered", erase + "QUIT\n", 1, "Really want to discard all changes to drawing? <N>: ", false},
        {"QUIT N keeps the session", erase + "QUIT N\n", 1, "unsaved changes", false},
        {"QUIT Y discards", erase + "QUIT Y\n", 0, "", false},
        {"QUIT asks again", erase + "QUIT maybe\nY\n", 0, "Please answer Y or N.", false},
        {"OPEN asks again", erase + "OPEN other.dxf\nLIST\n", 1, "Please answer Y or N.", false},
        {"SAVE then end", erase + "SAVE\n", 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, since a case that saves leaves part.dxf without its line.
        fs::path in = runner_.write("part.dxf", kLineDxf);
        runner_.write("other.dxf", kLineDxf);
        kvtest::KvhostRun r = kvhost({"--batch", "--script", script(c.script), in.string()});
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
        EXPECT_EQ(kvtest::read_text(in).find("LINE") == std::string::npos, c.drawing_changed) << r.output;
    }
}

TEST_F(Kvhost, TheOutputIsCheckedAtStartAndReadOnlyFilesAreReplacedOnlyWhenAsked) {
    fs::path in = runner_.write("part.dxf", kLineDxf);
    const std::string erase = "(command \"_.ERASE\" (entlast) \"\")\n";
    // An -o that cannot be written ends the run before any work is done.
    for (const fs::path& out : {dir_ / "missing" / "out.dxf", dir_ / "work"}) {
        // The first output lies in a folder that does not exist, the second is itself a folder.
        // The script would print ran if it were started.
        kvtest::KvhostRun r =
            kvhost({"--batch", "--script", script("(princ \"ran\")\n"), "-o", out.string(), in.string()});
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("kvhost: cannot save to " + out.string() + ": "), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("ran"), std::string::npos) << r.output;
    }
    // A read-only drawing: N (or no answer) refuses, said once; Y replaces it and keeps its mode.
    fs::permissions(in, fs::perms::owner_read | fs::perms::group_read);
    // N leaves the erase unsaved, so QUIT is given Y to drop it and end the session.
    kvtest::KvhostRun r = kvhost({"--batch", "--script", script(erase + "SAVE\nN\nQUIT Y\n"), in.string()});
    EXPECT_NE(r.output.find("The file is read-only. Replace it? <N>: N\n"
                            "Cannot save " +
                            in.string() + ": the file is read-only\n"),
              std::string::npos)
        << r.output;
    // The SAVE command writes Cannot with a capital, kvhost's closing message writes it small. The
    // small one must be absent, since the refusal was already given.
    EXPECT_EQ(r.output.find("cannot save " + in.string()), std::string::npos) << r.output;
    EXPECT_NE(kvtest::read_text(in).find("LINE"), std::string::npos);
    r = kvhost({"--batch", "--script", script(erase + "SAVE\nY\n"), in.string()});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(kvtest::read_text(in).find("LINE"), std::string::npos) << r.output;
    EXPECT_EQ(fs::status(in).permissions(), fs::perms::owner_read | fs::perms::group_read);
    // At the end of a script, a read-only -o is refused and left as it was.
    fs::path out = runner_.write("ro.dxf", kLineDxf);
    fs::permissions(out, fs::perms::owner_read);
    r = kvhost({"--batch", "--script", script(erase), "-o", out.string(), in.string()});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("kvhost: cannot save " + out.string() + ": the file is read-only"), std::string::npos)
        << r.output;
    // The whole text is compared, so a file partly written before the refusal would show.
    EXPECT_EQ(kvtest::read_text(out), kLineDxf);
}

// Values a drawing file cannot hold are refused where they enter, and the
// drawing saved afterwards still holds its one line.
TEST_F(Kvhost, ValuesADrawingCannotHoldAreRefusedWhereTheyEnter) {
    struct Case {
        const char* script;
        // The text that shows the refusal: setvar and the commands print a message, while entmake
        // and entmod return nil, printed on a line of its own.
        const char* said;
    };
    // A DXF file is pairs of lines, a group code and its value, so a string with line breaks
    // around 0 and EOF would write an end marker into the middle of the file. 65538 is 65536 + 2,
    // which cut to 16 bits would pass for 2, while 30000 and -32768 fit 16 bits and have to be
    // refused as colours. The COPY spans 2e308, beyond the largest double, about 1.8e308; the
    // first MOVE still fits and the second overflows in the same way.
    const Case cases[] = {
        {"(setvar \"DIMPOST\" \"x\\n  0\\nEOF\")\n", "rejected: DIMPOST"},
        {"(setvar \"DIMPOST\" \"x\\rEOF\")\n", "rejected: DIMPOST"},
        {"(setvar \"LUPREC\" 100000)\n", "rejected: LUPREC"},
        {"(setvar \"LUNITS\" 65538)\n", "rejected: LUNITS"},
        {"(entmake '((0 . \"TEXT\") (10 0.0 0.0 0.0) (40 . 1.0) (1 . \"hi\\n  0\\nEOF\")))\n", "\nnil\n"},
        {"(entmake '((0 . \"LAYER\") (2 . \"NL\\n  0\\nEOF\") (70 . 0) (62 . 7) (6 . \"CONTINUOUS\")))\n", "\nnil\n"},
        {"(setq e (entget (entlast)))\n(entmod (subst (cons 8 \"A\\nB\") (assoc 8 e) e))\n", "\nnil\n"},
        {"(entmake '((0 . \"LAYER\") (2 . \"B\") (70 . 0) (62 . 30000) (6 . \"CONTINUOUS\")))\n", "\nnil\n"},
        {"(setq e (entget (entlast)))\n(entmod (append e '((62 . -32768))))\n", "\nnil\n"},
        {"(command \"COPY\" \"ALL\" \"\" (list -1e308 0) (list 1e308 0))\n", "nothing was changed"},
        {"(command \"MOVE\" \"ALL\" \"\" (list 0 0) (list 1e308 1e308))\n"
         "(command \"MOVE\" \"ALL\" \"\" (list 0 0) (list 1e308 1e308))\n",
         "nothing was changed"},
    };
    fs::path in = runner_.write("part.dxf", kLineDxf);
    fs::path out = dir_ / "work" / "out.dxf";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // An output left by the case before could otherwise pass for this one's.
        fs::remove(out);
        kvtest::KvhostRun r = kvhost({"--batch", "--script", script(c.script), "-o", out.string(), in.string()});
        EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
        // A second run reads the saved file back, so the file is judged by whether it loads and
        // not by its text alone.
        kvtest::KvhostRun list = kvhost({"--list", out.string()});
        EXPECT_EQ(list.status, 0) << r.output << list.output;
        // The space after 1 keeps a count such as 10 from matching.
        EXPECT_NE(list.output.find("Entities: 1 "), std::string::npos) << list.output;
        const std::string saved = kvtest::read_text(out);
        EXPECT_EQ(saved.find("EOF\n  0\nEOF"), std::string::npos);
        EXPECT_EQ(saved.find("inf"), std::string::npos);
    }
}

// A batch script with a failed line still ends with -o written, and says
// what the file holds: a status of 1 alone is easy to take for a result.
TEST_F(Kvhost, AFailedScriptSaysWhatTheSavedDrawingHolds) {
    struct Case {
        const char* script;
        int status;
        const char* said;  // nullptr: no word about the script
        const char* entities;
    };
    // KVNOSUCH is an unknown command and makes the script fail. Alone it leaves the line in place;
    // after ERASE ALL the saved file has no entities although the status is still 1. The last case
    // runs the same erase without the failing line, so the message must not appear.
    const Case cases[] = {
        {"KVNOSUCH\n", 1, "holds the drawing unchanged", "Entities: 1 "},
        {"ERASE\nALL\n\nKVNOSUCH\n", 1, "as the script left it, with the changes of the lines that worked",
         "Entities: 0"},
        {"ERASE\nALL\n\n", 0, nullptr, "Entities: 0"},
    };
    fs::path in = runner_.write("part.dxf", kLineDxf);
    fs::path out = dir_ / "work" / "out.dxf";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        fs::remove(out);
        kvtest::KvhostRun r = kvhost({"--batch", "--script", script(c.script), "-o", out.string(), in.string()});
        EXPECT_EQ(r.status, c.status) << r.output;
        // The position is kept so that the search for the rest of the message starts there; the
        // same words printed earlier would not count.
        const std::size_t said = r.output.find("the script failed, so " + out.string());
        if (c.said == nullptr) {
            EXPECT_EQ(said, std::string::npos) << r.output;
        } else {
            ASSERT_NE(said, std::string::npos) << r.output;
            EXPECT_NE(r.output.find(c.said, said), std::string::npos) << r.output;
        }
        kvtest::KvhostRun list = kvhost({"--list", out.string()});
        EXPECT_NE(list.output.find(c.entities), std::string::npos) << list.output;
    }
}

TEST_F(Kvhost, HelpSaysThePathRuleAndWhereThingsLive) {
    kvtest::KvhostRun r = kvhost({"--help"});
    EXPECT_EQ(r.status, 0);
    // Each text is a phrase the help has to contain, so rewording the help may mean changing this
    // list; the failure message names the phrase that was not found.
    for (const char* part : {"drive C: always exists", "relative to the drawing's folder", "registry.dat",
                             "C:\\ACAD\\SUPPORT", "no sandbox", "--link-timeout", "QUIT Y", "read-only",
                             "(arxload \"koravix\")", "tools/module_root.sh", "after a failed script"}) {
        EXPECT_NE(r.output.find(part), std::string::npos) << part;
    }
}

}  // namespace
