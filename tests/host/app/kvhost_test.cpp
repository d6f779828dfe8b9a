// kvhost end to end: a script loads the example module, calls its functions
// with arguments and answers its prompts, and the console output matches;
// drawings are opened, found in and saved; bad command lines and failed
// saves end with a message and a non-zero status.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int status = -1;
    std::string out;
};

RunResult kvhost(const std::string& args) {
    RunResult r;
    std::string cmd = std::string(KV_KVHOST) + " " + args + " 2>&1 </dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (p == nullptr) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

const char* kLineDxf =
    "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n3.0\n21\n4.0\n31\n0.0\n0\nENDSEC\n0\nEOF\n";

class Kvhost : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kv_app_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "work");
        fs::create_directories(dir_ / "root");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string script(const std::string& text) {
        fs::path p = dir_ / "work" / "session.scr";
        std::ofstream(p) << text;
        return p.string();
    }
    std::string root() const { return (dir_ / "root").string(); }

    fs::path dir_;
};

TEST_F(Kvhost, ScriptLoadsTheModuleCallsItAndAnswersItsPrompts) {
    const std::string m = KV_EXAMPLE_MODULE;
    const std::string file = fs::path(m).filename().string();
    std::string s = script("(arxload \"" + m + "\")\n"
                           "(kvex-add 2 3)\n"
                           "(setq p (kvex-describe \"bolt\" '(0.0 0.0 0.0)))\n"
                           "kvexask\n"
                           "-1\n"
                           "4\n"
                           "\n"
                           "(arxunload \"" + file + "\")\n"
                           "(kvex-add 1)\n"
                           "nosuchcommand\n"
                           "QUIT\n"
                           "(princ \"never read\")\n");
    RunResult r = kvhost("--root " + root() + " --batch --script " + s);
    EXPECT_EQ(r.status, 1);   // two lines failed, and the batch says which
    const std::string expected =
        "Command: (arxload \"" + m + "\")\n"
        "Example module loaded\n"
        "\"" + m + "\"\n"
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
        "Command: (arxunload \"" + file + "\")\n"
        "Example module unloaded\n"
        "\"" + file + "\"\n"
        "Command: (kvex-add 1)\n"
        "; error: no function definition: KVEX-ADD\n"
        "Command: nosuchcommand\n"
        "Unknown command \"NOSUCHCOMMAND\".\n"
        "Command: QUIT\n"
        "kvhost: " + s + ":9: failed: (kvex-add 1)\n"
        "kvhost: " + s + ":10: failed: nosuchcommand\n";
    EXPECT_EQ(r.out, expected);
}

TEST_F(Kvhost, ScriptStartsAnExternalProgramAndCallsIt) {
    const std::string prog = KV_EXAMPLE_PROGRAM;
    std::string s = script("(xload \"" + prog + "\")\n"
                           "(kvext-twice 21)\n"
                           "(xunload \"" + prog + "\")\n"
                           "(kvext-twice 1)\n");
    RunResult r = kvhost("--root " + root() + " --batch --script " + s);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Command: (xload \"" + prog + "\")\n\"" + prog + "\"\n"
                     "Command: (kvext-twice 21)\n42\n"
                     "Command: (xunload \"" + prog + "\")\n\"" + prog + "\"\n"
                     "Command: (kvext-twice 1)\n; error: no function definition: KVEXT-TWICE\n"
                     "Command: \n"
                     "kvhost: " + s + ":4: failed: (kvext-twice 1)\n");
}

TEST_F(Kvhost, OpensFindsBesideTheDrawingRunsTheStartupFileAndSaves) {
    fs::path in = dir_ / "work" / "part.dxf";
    std::ofstream(in) << kLineDxf;
    std::ofstream(dir_ / "work" / "KVSET.DAT") << "settings";
    fs::create_directories(dir_ / "root" / "C" / "ACAD" / "SUPPORT");
    std::ofstream(dir_ / "root" / "C" / "ACAD" / "SUPPORT" / "acad.lsp") << "(princ \"start-up file ran\\n\")(princ)\n";
    fs::path out = dir_ / "work" / "out.dxf";
    std::string s = script("(findfile \"kvset.dat\")\n"
                           "SAVEAS C:\\COPY.DXF\n");
    RunResult r = kvhost("--root " + root() + " --batch --script " + s + " -o " + out.string() + " " + in.string());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("start-up file ran\n"), 0u) << r.out;
    EXPECT_NE(r.out.find("\"Z:\\\\KVSET.DAT\"\n"), std::string::npos) << r.out;   // the drawing's folder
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
    std::ofstream(b) << "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n1.0\n20\n1.0\n30\n0.0\n40\n2.0\n0\nENDSEC\n0\nEOF\n";
    std::string s = script("(command \"_.ERASE\" (entlast) \"\")\n"
                           "OPEN\n_N\n" + b.string() + "\n"
                           "(cdr (assoc 0 (entget (entlast))))\n");
    RunResult r = kvhost("--root " + root() + " --batch --script " + s + " " + a.string());
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Really want to discard all changes to drawing? <N>: _N\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"CIRCLE\"\n"), std::string::npos) << r.out;
    std::ifstream saved(a);
    std::stringstream text;
    text << saved.rdbuf();
    EXPECT_EQ(text.str().find("LINE"), std::string::npos);   // the erase was saved before the switch
}

TEST_F(Kvhost, FailuresEndWithAMessageAndAStatus) {
    fs::path in = dir_ / "work" / "part.dxf";
    std::ofstream(in) << kLineDxf;
    // A save that cannot be written leaves nothing behind and fails.
    fs::path out = dir_ / "missing" / "out.dxf";
    RunResult r = kvhost("--root " + root() + " --batch -o " + out.string() + " " + in.string());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("cannot save"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(out));
    // A drawing that cannot be read.
    std::ofstream(dir_ / "work" / "bad.dxf") << "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnot a number\n";
    r = kvhost("--root " + root() + " --batch " + (dir_ / "work" / "bad.dxf").string());
    EXPECT_NE(r.status, 0);
    r = kvhost("--root " + root() + " --batch " + (dir_ / "work" / "none.dxf").string());
    EXPECT_EQ(r.status, 1);
    r = kvhost("--release 15");
    EXPECT_EQ(r.status, 2);
    r = kvhost("--frobnicate");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("usage: kvhost"), std::string::npos);
    r = kvhost("--batch --script " + (dir_ / "work" / "no-script.scr").string());
    EXPECT_EQ(r.status, 1);
}

TEST_F(Kvhost, HelpAndList) {
    RunResult r = kvhost("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("usage: kvhost"), 0u);
    fs::path in = dir_ / "work" / "part.dxf";
    std::ofstream(in) << kLineDxf;
    r = kvhost("--list " + in.string());
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("LINE"), std::string::npos) << r.out;
}

}  // namespace
