// The kvhost program's load/save and --list forms, run as a user would run
// them: exit status, messages and the files left behind.
#include "tests/support/kvhost_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using kvtest::KvhostRun;
using kvtest::read_text;

// Each test hands one argument list to the runner and judges the run by its exit status, its
// output and the files it leaves. Output files and scripts go into dir_, while the drive C test
// looks below runner_.root(). Members are initialised in declaration order, so runner_ has to stay
// above dir_, which is taken from it.
class KvhostCli : public ::testing::Test {
protected:
    KvhostRun kvhost(const std::vector<std::string>& args) const { return runner_.run(args); }
    kvtest::KvhostRunner runner_;
    const fs::path dir_ = runner_.work();
    const std::string sample_ = std::string(KV_SOURCE_DIR) + "/samples/bracket.dxf";
};

}  // namespace

TEST_F(KvhostCli, ListsTheSampleDrawing) {
    KvhostRun r = kvhost({"--list", sample_});
    EXPECT_EQ(r.status, 0) << r.output;
    for (const char* line :
         {"Version: AC1009 (R12), ASCII DXF", "Entities: 10 (model space 10, paper space 0)", "  DIMENSION 3",
          "  LINE 4", "  ARC 2", "  CIRCLE 1", "Layers: 5", "  DEFPOINTS", "Blocks: 3", "  *D1 (9 entities)"})
        EXPECT_NE(r.output.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << r.output;
}

TEST_F(KvhostCli, SavesUnchangedDrawingsIdentically) {
    fs::path out = dir_ / "out.dxf";
    KvhostRun r = kvhost({sample_, "-o", out.string()});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(read_text(out), read_text(sample_));
}

TEST_F(KvhostCli, RefusesAnUnreadableDrawingWithItsLine) {
    fs::path bad = dir_ / "bad.dxf";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // kvhost reads it. Eight lines are written, and the bad coordinate is the eighth.
    std::ofstream(bad) << "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\nnot a number\n";
    fs::path out = dir_ / "never.dxf";
    KvhostRun r = kvhost({bad.string(), "-o", out.string()});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("line 8"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_NE(kvhost({"--list", (dir_ / "missing.dxf").string()}).status, 0);
}

TEST_F(KvhostCli, AFailedSaveLeavesNothingHalfWritten) {
    // A directory that is not empty holds the output name, so no file can take its place.
    fs::create_directories(dir_ / "taken.dxf" / "keep");
    KvhostRun r = kvhost({sample_, "-o", (dir_ / "taken.dxf").string()});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("cannot save"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::is_directory(dir_ / "taken.dxf" / "keep"));
    std::size_t entries = 0;
    for (const auto& e : fs::directory_iterator(dir_)) {
        (void)e;
        ++entries;
    }
    // The iterator does not descend, so "keep" is not counted. A leftover temporary file beside
    // taken.dxf would make this 2.
    EXPECT_EQ(entries, 1u);
}

TEST_F(KvhostCli, RejectsBadArguments) { EXPECT_NE(kvhost({"--bogus", sample_}).status, 0); }

// "Drive C: always exists": on a fresh root its folder is made when the host
// starts, before any file command names it, and MSLIDE C:/shot writes there.
TEST_F(KvhostCli, AFreshRootHasDriveC) {
    fs::remove_all(runner_.root());
    const fs::path script = dir_ / "shot.scr";
    std::ofstream(script) << "._MSLIDE C:/shot\n";
    KvhostRun r = kvhost({"--batch", "--script", script.string()});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::is_regular_file(runner_.root() / "C" / "shot.sld")) << r.output;

    const fs::path empty = dir_ / "empty.scr";
    std::ofstream(empty) << "";
    // This drops the C folder made by the first run, so the one found below comes from the second,
    // whose script names no file.
    fs::remove_all(runner_.root());
    r = kvhost({"--batch", "--script", empty.string()});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::is_directory(runner_.root() / "C")) << r.output;
}
