// The installation and removal scripts run against a host root with an
// ACAD.LSP holding the user's lines, a menu and an ACAD.INI, through the
// module build (arxload) and the external program (xload): the files land,
// the start-up files and menu carry the product's block, KORAPATH.DAT and
// the registry name the install folder, and removal gives back the host's
// files byte for byte.
#include "host/app/kvhost_app.h"
#include "host/console/transcript.h"
#include "host/modules/applications.h"
#include "host/modules/module_loader.h"
#include "host/registry/registry_store.h"
#include "host_registry.h"
#include "tests/installer/installer_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace kvi {
namespace {

using testing::eval;

using testing::file_text;
using testing::kUserIni;
using testing::kUserLsp;
using testing::kUserMenu;
using testing::printed_containing;

std::optional<std::string> registry_string(const std::string& key_path, const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    unsigned char buf[512];
    std::uint32_t size = sizeof buf, type = 0;
    const long rc = RegQueryValueExA(key, name, nullptr, &type, buf, &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(buf), size);
}

class InstallFlow : public testing::DistributionTest {
protected:
    void expect_installed(bool registered) {
        for (const char* f :
             {"C:\\KORAVIX\\LSP.TXT", "C:\\KORAVIX\\KVACAD.TXT", "C:\\KORAVIX\\MNU.TXT", "C:\\KORAVIX\\dir.txt",
              "C:\\KORAVIX\\KVREMOVE.LSP", "C:\\KORAVIX\\SAMPLES\\BRACKET.DXF", "C:\\KORAVIX\\KVACAD.LSP"}) {
            EXPECT_TRUE(exists(f)) << f;
        }
        // The module is not part of this distribution: listed, skipped.
        EXPECT_FALSE(exists("C:\\KORAVIX\\KORAVIX.ARX"));
        EXPECT_TRUE(printed_containing("the module file is not in this distribution"));

        const std::string block =
            ";;; Koravista: the lines from here to the closing Koravista line belong to the "
            "product.\r\n(setq kora-startup \"C:/KORAVIX/KVACAD.LSP\")\r\n"
            "(if (findfile kora-startup) (load kora-startup))\r\n;;; Koravista end\r\n";
        EXPECT_EQ(read("C:\\ACAD\\SUPPORT\\ACAD.LSP"), block + kUserLsp);
        EXPECT_EQ(read("C:\\ACAD\\SUPPORT\\ACAD.MNU"),
                  kUserMenu + file_text(real("C:\\SETUP\\MNU.TXT")).replace(0, 7, "***POP9"));
        EXPECT_EQ(read("C:\\ACAD\\SUPPORT\\ACAD.INI"),
                  "[General]\r\nACAD=C:\\KORAVIX;C:\\ACAD\\SUPPORT;C:\\ACAD\\FONTS\r\nMenu=acad\r\n");
        EXPECT_EQ(read("C:\\ACAD\\SUPPORT\\KORAPATH.DAT"), "C:\\KORAVIX\n");
        const auto module =
            registry_string(std::string("Software\\KORA\\Koravista\\R3.0\\ACAD-1:409\\Koravista30\\Loader"), "MODULE");
        if (registered) {
            ASSERT_TRUE(module.has_value());
            EXPECT_EQ(*module, std::string("C:\\KORAVIX\\KORAVIX.ARX") + '\0');
            // Loaded at start-up, on a command, a proxy or a request.
            const auto apps = host::demand_load_apps();
            ASSERT_EQ(apps.size(), 1u);
            EXPECT_EQ(apps[0].name, "Koravista30");
            EXPECT_EQ(apps[0].load_reasons, kLoadOnProxy | kLoadOnStartup | kLoadOnCommand | kLoadOnRequest);
        } else {
            EXPECT_FALSE(module.has_value());
        }
    }

    void remove_and_compare() {
        eval("(load \"C:\\\\KORAVIX\\\\KVREMOVE.LSP\")");
        EXPECT_TRUE(printed_containing("Koravista: removal complete."));
        EXPECT_EQ(read("C:\\ACAD\\SUPPORT\\ACAD.LSP"), kUserLsp);
        EXPECT_EQ(read("C:\\ACAD\\SUPPORT\\ACAD.MNU"), kUserMenu);
        EXPECT_EQ(read("C:\\ACAD\\SUPPORT\\ACAD.INI"), kUserIni);
        EXPECT_FALSE(exists("C:\\ACAD\\SUPPORT\\KORAPATH.DAT"));
        EXPECT_FALSE(exists("C:\\ACAD\\SUPPORT\\ACADMNU.BAK"));
        EXPECT_FALSE(exists("C:\\KORAVIX"));
        EXPECT_FALSE(registry_string("Software\\KORA\\Koravista\\R3.0\\ACAD-1:409\\Koravista30\\Loader", "MODULE"));
        // The distribution itself is untouched.
        EXPECT_TRUE(exists("C:\\SETUP\\SAMPLES\\BRACKET.DXF"));
    }
};

TEST_F(InstallFlow, ModuleBuildInstallsRegistersAndRemovesToTheByte) {
    load_installer(false);
    install();
    expect_installed(true);
    // The registration is live: the host looks for the module when one of
    // its commands is typed (the module file is not part of this copy).
    host::run_command_prompt_line("KVVER");
    EXPECT_TRUE(printed_containing("Cannot load C:\\KORAVIX\\KORAVIX.ARX"));

    // Installing again leaves one copy of everything.
    install();
    expect_installed(true);
    remove_and_compare();
}

TEST_F(InstallFlow, ModuleInTheDistributionIsLoadedAndThenLoadedOnDemand) {
    write("C:\\SETUP\\KORAVIX.ARX", file_text(KV_KORAVIX));
    load_installer(false);
    install();
    // The installation loads the module it copied.
    EXPECT_NE(host::find_application("C:\\KORAVIX\\KORAVIX.ARX"), nullptr);
    host::run_command_prompt_line("KVVER");
    EXPECT_TRUE(printed_containing("KORAPATH:C:\\KORAVIX"));
    host::unload_all_applications();

    // A new host on the same root loads it when one of its commands is typed.
    const auto script = runner_->write("kvver.scr", "KVVER\n");
    const kvtest::KvhostRun run = runner_->run({"--batch", "--script", script.string()});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Koravista Version 3.0.5"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\nKORAPATH:C:\\KORAVIX\n"), std::string::npos) << run.output;
}

TEST_F(InstallFlow, ExternalProgramInstallsAndRemovesOverTheLinkPipe) {
    load_installer(true);
    install();
    expect_installed(false);
    remove_and_compare();
}

TEST_F(InstallFlow, StartedHostRunsTheInstalledStartUpFile) {
    load_installer(false);
    install();
    host::unload_all_applications();
    // A new host on the same root reads ACAD.LSP, which loads the product's
    // start-up file; the user's own lines still run.
    const auto script = runner_->write("start.scr", "(princ user-loaded)\n");
    const kvtest::KvhostRun run = runner_->run({"--batch", "--script", script.string()});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Koravista is installed; type KVDIM to change a dimension."), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("1"), std::string::npos) << run.output;
}

TEST_F(InstallFlow, LoadCommandKeepsTheModulePathOneString) {
    load_installer(false);
    // A quote in the path cannot end the string early and add code of its own.
    eval("(KORA:loadkora \"C:\\\\A\\\") (setq hacked 1) (princ \\\"\\\\KORAVIX.ARX\")");
    EXPECT_TRUE(
        printed_containing("koravix_path:(arxload \"C:\\\\A\\\") (setq hacked 1) (princ \\\"\\\\KORAVIX.ARX\")"));
    EXPECT_TRUE(printed_containing("ARXLOAD failed"));
    EXPECT_EQ(eval("hacked"), "nil");
}

class RefusedList : public testing::InstallerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedList, NameOutsideTheFolderIsRefusedWithoutTouchingAnything) {
    write("C:\\SETUP\\A\\B\\dir.txt", std::string("       4 OK.TXT\r\n       4 ") + GetParam() + "\r\n");
    write("C:\\SETUP\\A\\B\\OK.TXT", "good");
    write("C:\\SETUP\\x", "keep");
    write("C:\\WINDOWS\\x", "keep");
    ASSERT_EQ(eval(std::string("(arxload \"") + KV_KVSTUB14 + "\")"), std::string("\"") + KV_KVSTUB14 + "\"");
    EXPECT_EQ(eval("(KORA:CPPATH \"0\" \"C:\\\\SETUP\\\\A\\\\B\" \"C:\\\\DEST\\\\IN\")"), "-4");
    EXPECT_TRUE(printed_containing(std::string("refused name in dir.txt: ") + GetParam()));
    EXPECT_FALSE(exists("C:\\DEST"));
    EXPECT_EQ(read("C:\\SETUP\\x"), "keep");
    EXPECT_EQ(read("C:\\WINDOWS\\x"), "keep");

    // The same list found at an earlier installation removes nothing either,
    // and the removal says so.
    write("C:\\ACAD\\SUPPORT\\ACAD.INI", kUserIni);
    write("C:\\ACAD\\SUPPORT\\KORAPATH.DAT", "C:\\SETUP\\A\\B\n");
    EXPECT_EQ(eval("(KORA:CPPATH \"1\" \"C:\\\\SETUP\\\\A\\\\B\" \"C:\\\\SETUP\\\\A\\\\B\")"), "-5");
    EXPECT_TRUE(printed_containing("nothing is removed from C:\\SETUP\\A\\B"));
    EXPECT_EQ(read("C:\\SETUP\\A\\B\\OK.TXT"), "good");
    EXPECT_EQ(read("C:\\SETUP\\x"), "keep");
    EXPECT_EQ(read("C:\\WINDOWS\\x"), "keep");
}

INSTANTIATE_TEST_SUITE_P(Names, RefusedList, ::testing::Values("..\\..\\x", "C:\\WINDOWS\\x"));

TEST_F(InstallFlow, InstallingIntoAFolderOfOtherFilesRemovesNoneOfThem) {
    // A folder the user picks that already holds a dir.txt and files of the
    // same names: not an earlier installation, so nothing of it is deleted.
    write("C:\\TOOLS\\dir.txt", "       4 KEEP.TXT\r\n");
    write("C:\\TOOLS\\KEEP.TXT", "mine");
    write("C:\\TOOLS\\ACAD.LSP", "(mine)");
    write("C:\\TOOLS\\KVGUIDE.DAT", "mine");
    load_installer(false);
    EXPECT_EQ(eval("(KORA:CPPATH \"0\" \"C:\\\\SETUP\" \"C:\\\\TOOLS\")"), "1");
    EXPECT_EQ(read("C:\\TOOLS\\KEEP.TXT"), "mine");
    EXPECT_EQ(read("C:\\TOOLS\\ACAD.LSP"), "(mine)");
    EXPECT_EQ(read("C:\\TOOLS\\KVGUIDE.DAT"), "mine");
    EXPECT_TRUE(exists("C:\\TOOLS\\LSP.TXT"));
}

}  // namespace
}  // namespace kvi
