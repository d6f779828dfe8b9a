// The installation as the README gives it, run by kvhost as a user runs it:
// a root holding only the host's support folder with its program file, the
// installation folder the build lays out copied to C:\SETUP, the installer
// loaded and KVSETUP.LSP run; then a new session uses the installed module
// (its version banner and two dialogs), and a third one loads the installer
// again and removes the installation.
#include "tests/support/kvhost_runner.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

struct InstallerBuild {
    const char* name;
    std::string load_line;      // the README's first line at Command:
    std::string session_start;  // what a new session types before the module's commands
};

void PrintTo(const InstallerBuild& build, std::ostream* os) { *os << build.name; }

class ReadmeInstallation : public ::testing::TestWithParam<InstallerBuild> {
protected:
    void SetUp() override {
        // What the root must hold before installing: the host's support
        // folder with its program file.
        kvtest::write_text(support_ / "acad.exe", "");
        fs::copy(KV_SETUP_DIR, runner_.root() / "C" / "SETUP", fs::copy_options::recursive);
    }

    kvtest::KvhostRun run_script(const std::string& name, const std::string& script,
                                 const std::vector<std::string>& drawing = {}) const {
        std::vector<std::string> args{"--batch", "--script", runner_.write(name, script).string()};
        args.insert(args.end(), drawing.begin(), drawing.end());
        return runner_.run(args);
    }

    bool installed(const std::string& relative) const {
        return fs::exists(runner_.root() / "C" / "KORAVIX" / relative);
    }

    kvtest::KvhostRunner runner_;
    const fs::path support_ = runner_.root() / "C" / "ACAD" / "SUPPORT";
};

TEST_P(ReadmeInstallation, InstalledModuleOpensItsDialogsAndRemovalTakesItAllOff) {
    const InstallerBuild& build = GetParam();
    const auto install =
        run_script("install.scr", build.load_line +
                                      "\n(setq kora-source \"C:\\\\SETUP\" kora-dest \"C:\\\\KORAVIX\")\n"
                                      "(load \"C:\\\\SETUP\\\\KVSETUP.LSP\")\n");
    ASSERT_EQ(install.status, 0) << install.output;
    ASSERT_NE(install.output.find("Koravista: installation complete."), std::string::npos) << install.output;
    for (const char* file : {"KORAVIX.ARX", "koravix.icl", "DCLTEXT.DAT", "koravix.hlp", "kvlogo.sld", "kvg2.sld",
                             "kvg9.sld", "SAMPLES/BRACKET.DXF", "KVREMOVE.LSP"}) {
        EXPECT_TRUE(installed(file)) << file << "\n" << install.output;
    }
    EXPECT_EQ(kvtest::read_text(runner_.root() / "C" / "KORAVIX" / "SAMPLES" / "BRACKET.DXF"),
              kvtest::read_text(fs::path(KV_SOURCE_DIR) / "samples" / "bracket.dxf"));
    // The start-up file is made where the host reads it.
    EXPECT_NE(kvtest::read_text(support_ / "ACAD.LSP").find("C:/KORAVIX/KVACAD.LSP"), std::string::npos);

    const fs::path drawing =
        runner_.write("bracket.dxf", kvtest::read_text(fs::path(KV_SOURCE_DIR) / "samples" / "bracket.dxf"));
    const auto session = run_script("session.scr", build.session_start + "KVVER\nKVABOUT\naccept\nKVCOLOR\ncancel\n",
                                    {drawing.string()});
    EXPECT_EQ(session.status, 0) << session.output;
    for (const char* shown :
         {"Koravista is installed", "KORAPATH:C:\\KORAVIX", "Dialog kvabout: accept", "Dialog kvcolor: cancel"}) {
        EXPECT_NE(session.output.find(shown), std::string::npos) << shown << " not shown in\n" << session.output;
    }
    for (const char* never : {"Error <31>", "Unknown command", "not found"}) {
        EXPECT_EQ(session.output.find(never), std::string::npos) << never << " shown in\n" << session.output;
    }

    const auto removal = run_script("remove.scr", build.load_line + "\n(load \"C:\\\\KORAVIX\\\\KVREMOVE.LSP\")\n");
    EXPECT_EQ(removal.status, 0) << removal.output;
    EXPECT_NE(removal.output.find("Koravista: removal complete."), std::string::npos) << removal.output;
    // Every installed file goes, and so does the dialog file the module
    // made; what the module wrote for the user (its message texts) stays.
    for (const auto& entry : fs::recursive_directory_iterator(KV_SETUP_DIR)) {
        const fs::path relative = fs::relative(entry.path(), KV_SETUP_DIR);
        if (relative != "KVSETUP.LSP") {
            EXPECT_FALSE(installed(relative.string())) << relative;
        }
    }
    EXPECT_FALSE(installed("koravix.dcl"));
    EXPECT_FALSE(installed("KVACAD.LSP"));
    EXPECT_FALSE(fs::exists(support_ / "KORAPATH.DAT"));
    EXPECT_FALSE(fs::exists(support_ / "ACAD.LSP"));
    EXPECT_TRUE(fs::exists(support_ / "acad.exe"));
    EXPECT_TRUE(fs::exists(runner_.root() / "C" / "SETUP" / "SAMPLES" / "BRACKET.DXF"));
}

// The module build registers the module for loading on demand, so a command
// of it loads it; after the external program's installation the module is
// loaded by its bare name, which KORAPATH.DAT leads to.
INSTANTIATE_TEST_SUITE_P(
    Builds, ReadmeInstallation,
    ::testing::Values(InstallerBuild{"Module", "(arxload \"" KV_KVSTUB14 "\")", ""},
                      InstallerBuild{"ExternalProgram", "(xload \"" KV_KVINSTALL "\")", "(arxload \"koravix\")\n"}),
    [](const ::testing::TestParamInfo<InstallerBuild>& info) { return std::string(info.param.name); });

}  // namespace
