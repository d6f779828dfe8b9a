// The kvhost program's load/save and --list forms, run as a user would run
// them: exit status, messages and the files left behind.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string output;  // stdout and stderr
};

Outcome kvhost(const std::string& args) {
    std::string cmd = std::string(KV_BINARY_DIR) + "/bin/kvhost " + args + " </dev/null 2>&1";
    Outcome r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class KvhostCli : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kv_cli_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    const std::string sample_ = std::string(KV_SOURCE_DIR) + "/samples/bracket.dxf";
};

}  // namespace

TEST_F(KvhostCli, ListsTheSampleDrawing) {
    Outcome r = kvhost("--list " + sample_);
    EXPECT_EQ(r.status, 0) << r.output;
    for (const char* line : {"Version: AC1009 (R12), ASCII DXF", "Entities: 10 (model space 10, paper space 0)",
                             "  DIMENSION 3", "  LINE 4", "  ARC 2", "  CIRCLE 1", "Layers: 5", "  DEFPOINTS",
                             "Blocks: 3", "  *D1 (9 entities)"})
        EXPECT_NE(r.output.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << r.output;
}

TEST_F(KvhostCli, SavesUnchangedDrawingsIdentically) {
    fs::path out = dir_ / "out.dxf";
    Outcome r = kvhost(sample_ + " -o " + out.string());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(slurp(out), slurp(sample_));
}

TEST_F(KvhostCli, RefusesAnUnreadableDrawingWithItsLine) {
    fs::path bad = dir_ / "bad.dxf";
    std::ofstream(bad) << "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\nnot a number\n";
    fs::path out = dir_ / "never.dxf";
    Outcome r = kvhost(bad.string() + " -o " + out.string());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("line 8"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_NE(kvhost("--list " + (dir_ / "missing.dxf").string()).status, 0);
}

TEST_F(KvhostCli, AFailedSaveLeavesNothingHalfWritten) {
    fs::create_directories(dir_ / "taken.dxf" / "keep");
    Outcome r = kvhost(sample_ + " -o " + (dir_ / "taken.dxf").string());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("cannot save"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::is_directory(dir_ / "taken.dxf" / "keep"));
    std::size_t entries = 0;
    for (const auto& e : fs::directory_iterator(dir_)) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

TEST_F(KvhostCli, RejectsBadArguments) {
    EXPECT_NE(kvhost("--bogus " + sample_).status, 0);
}
