// KVDEMO in kvhost on a drawing that has no name yet: choosing to save the
// changes before the sample opens writes the drawing to a file of its own,
// and a file that already has the drawing's default name stays as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/kvhost_runner.h"

namespace fs = std::filesystem;

namespace {

// Builds a small C drive below the runner's root, with the program, its support files and one
// sample, and then runs kvhost on it with a script. SetUp must finish before the run, since the
// script loads the program and opens the sample from that drive. The test judges the run by its
// exit status, its output and the files left on the drive.
class DemoSession : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path root = runner_.root();
        home_ = root / "C" / "KORAVIX";
        fs::create_directories(home_ / "samples");
        fs::create_directories(root / "C" / "ACAD" / "SUPPORT");
        kvtest::write_text(root / "C" / "ACAD" / "SUPPORT" / "acad.exe", "");
        kvtest::write_text(root / "C" / "ACAD" / "SUPPORT" / "KORAPATH.DAT", "C:\\KORAVIX\n");
        fs::copy_file(KV_KORAVIX, home_ / "KORAVIX.ARX");
        for (const auto& entry : fs::directory_iterator(fs::path(KV_SOURCE_DIR) / "support")) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".icl" || ext == ".DAT" || ext == ".sld"))
                fs::copy_file(entry.path(), home_ / entry.path().filename());
        }
        // The sample is a DXF file copied under the .dwg name that dir.txt lists.
        fs::copy_file(fs::path(KV_SOURCE_DIR) / "samples" / "plate.dxf", home_ / "samples" / "crank.dwg");
        kvtest::write_text(home_ / "dir.txt", "   14336 SAMPLES\\crank.dwg\r\n");
    }
    fs::path acad_file(const char* name) const { return runner_.root() / "C" / "ACAD" / name; }

    kvtest::KvhostRunner runner_;
    fs::path home_;
};

TEST_F(DemoSession, AnUnnamedDrawingIsSavedBesideAFileOfItsName) {
    kvtest::write_text(acad_file("UNNAMED.dwg"), "a file of the user's\n");
    // The new layer EDITED marks the unsaved drawing, and the empty line ends LAYER. Accepting
    // KVDEMO leads to the question that SaveChanges answers, after which DWGNAME prints "crank".
    // Opening UNNAMED1.dwg and looking up the layer then proves that the changes were saved, not
    // just that a file was made.
    const fs::path script =
        runner_.write("demo.scr",
                      "(arxload \"koravix\")\n"
                      "LAYER\nN\nEDITED\n\n"
                      "KVDEMO\naccept\npress SaveChanges\n"
                      "(getvar \"DWGNAME\")\n"
                      "OPEN\nC:\\ACAD\\UNNAMED1.dwg\n"
                      "(if (tblsearch \"LAYER\" \"EDITED\") \"EDITED was saved\" \"EDITED was lost\")\n");
    const kvtest::KvhostRun run = runner_.run({"--batch", "--script", script.string()});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(kvtest::read_text(acad_file("UNNAMED.dwg")), "a file of the user's\n") << run.output;
    EXPECT_TRUE(fs::exists(acad_file("UNNAMED1.dwg"))) << run.output;
    EXPECT_NE(run.output.find("\"crank\""), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\"EDITED was saved\""), std::string::npos) << run.output;
}

}  // namespace
