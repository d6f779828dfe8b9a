// What the user and the world do to an installation, and what removal then
// gives back: links planted where the installer copies, start-up files and
// menus edited by the user, a list of files that is not the installer's, cut
// short, or lists a file that cannot go. The user's ACAD.LSP, menu and
// ACAD.INI come back byte for byte wherever the user did not edit them, and
// every line the user wrote stays; removal says it is complete only when it
// is.
#include "host_files.h"
#include "tests/installer/installer_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kvi {
namespace {

namespace fs = std::filesystem;
using testing::eval;
using testing::file_text;
using testing::kUserIni;
using testing::kUserLsp;
using testing::kUserMenu;
using testing::printed_containing;

const std::string kFirst =
    ";;; Koravista: the lines from here to the closing Koravista line belong to the product.\r\n";
const std::string kLast = ";;; Koravista end\r\n";

class InstallerLinks : public testing::DistributionTest {
protected:
    fs::path outside() const { return runner_->work() / "outside"; }
};

TEST_F(InstallerLinks, CopyNeverWritesThroughALinkInTheDestination) {
    fs::create_directories(outside() / "sub");
    kvtest::write_text(outside() / "victim", "VICTIM");
    fs::create_directories(real("C:\\KORAVIX"));
    fs::create_symlink(outside() / "victim", real("C:\\KORAVIX") / "LSP.TXT");
    fs::create_symlink(outside() / "sub", real("C:\\KORAVIX") / "SAMPLES");
    fs::create_symlink(outside() / "created", real("C:\\ACAD\\SUPPORT") / "ACADMNU.BAK");
    load_installer(false);
    eval("(setq kora-source \"C:\\\\SETUP\" kora-dest \"C:\\\\KORAVIX\")");
    eval("(load \"C:\\\\SETUP\\\\KVSETUP.LSP\")");

    EXPECT_EQ(kvtest::read_text(outside() / "victim"), "VICTIM");
    EXPECT_TRUE(fs::is_empty(outside() / "sub"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside() / "created")));
    EXPECT_TRUE(fs::is_symlink(real("C:\\KORAVIX") / "LSP.TXT"));
    EXPECT_TRUE(printed_containing("cannot write C:\\KORAVIX\\LSP.TXT"));
    EXPECT_TRUE(printed_containing("cannot write C:\\KORAVIX\\SAMPLES\\BRACKET.DXF: C:\\KORAVIX\\SAMPLES is a link"));
    // The rest of the copy went on; the start-up block, whose template was
    // not copied, is not put into ACAD.LSP, and the script says so.
    EXPECT_EQ(read("C:\\KORAVIX\\MNU.TXT"), read("C:\\SETUP\\MNU.TXT"));
    EXPECT_EQ(read("C:\\ACAD\\SUPPORT\\ACAD.LSP"), kUserLsp);
    EXPECT_FALSE(printed_containing("Koravista: installation complete."));
    EXPECT_TRUE(printed_containing("Koravista: installation incomplete"));
}

TEST_F(InstallerLinks, TraceIsAppendedButNeverThroughALink) {
    kvtest::write_text(outside() / "victim", "VICTIM");
    write("C:\\ACAD\\SUPPORT\\korawait.dat", "");
    fs::create_symlink(outside() / "victim", real("C:\\ACAD\\SUPPORT") / "kora.err");
    load_installer(false);
    eval("(KORA:GETFREE \"x\")");
    EXPECT_EQ(kvtest::read_text(outside() / "victim"), "VICTIM");
    EXPECT_TRUE(fs::is_symlink(real("C:\\ACAD\\SUPPORT") / "kora.err"));

    // Where there is no link, the trace is written after what the file held.
    fs::remove(real("C:\\ACAD\\SUPPORT") / "kora.err");
    write("C:\\ACAD\\SUPPORT\\kora.err", "EARLIER\n");
    eval("(KORA:GETFREE \"x\")");
    EXPECT_NE(read("C:\\ACAD\\SUPPORT\\kora.err").find("KORAgetFree start"), std::string::npos);
    EXPECT_EQ(read("C:\\ACAD\\SUPPORT\\kora.err").rfind("EARLIER\n", 0), 0U);
}

TEST_F(InstallerLinks, AFailedWriteNamesTheFileAndLeavesItWhole) {
    // A user's ACAD.LSP that cannot be replaced: the block is not added, the
    // file keeps its bytes, and the message names it.
    load_installer(false);
    fs::permissions(real("C:\\ACAD\\SUPPORT\\ACAD.LSP"), fs::perms::owner_read);
    eval("(setq kora-source \"C:\\\\SETUP\" kora-dest \"C:\\\\KORAVIX\")");
    eval("(load \"C:\\\\SETUP\\\\KVSETUP.LSP\")");
    fs::permissions(real("C:\\ACAD\\SUPPORT\\ACAD.LSP"), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(read("C:\\ACAD\\SUPPORT\\ACAD.LSP"), kUserLsp);
    EXPECT_TRUE(printed_containing("KORA: cannot write C:\\ACAD\\SUPPORT\\ACAD.LSP: "));
    EXPECT_TRUE(printed_containing("Koravista: installation incomplete"));
}

TEST_F(InstallerLinks, RemovalTrustsOnlyAListItWroteForThatFolder) {
    load_installer(false);
    // KORAPATH.DAT names the host's support folder, which holds a list of
    // the user's own files: one never written by the installer, and one it
    // wrote for another folder.
    write("C:\\ACAD\\SUPPORT\\KORAPATH.DAT", "C:\\ACAD\\SUPPORT\n");
    const std::string lists[] = {
        "       1 ACAD.MNU\r\n       1 ACAD.INI\r\n",
        "       1 ACAD.MNU\r\n       1 ACAD.INI\r\n; Koravista installed these files in C:\\KORAVIX\r\n",
    };
    for (const auto& list : lists) {
        write("C:\\ACAD\\SUPPORT\\dir.txt", list);
        EXPECT_EQ(eval("(KORA:CPPATH \"1\" \"C:\\\\ACAD\\\\SUPPORT\" \"C:\\\\ACAD\\\\SUPPORT\")"), "-5") << list;
        EXPECT_TRUE(printed_containing("nothing is removed from it")) << list;
        EXPECT_EQ(read("C:\\ACAD\\SUPPORT\\ACAD.MNU"), kUserMenu) << list;
        EXPECT_EQ(read("C:\\ACAD\\SUPPORT\\ACAD.INI"), kUserIni) << list;
        EXPECT_TRUE(exists("C:\\ACAD\\SUPPORT\\KORAPATH.DAT")) << list;
    }
}

TEST_F(InstallerLinks, RemovalIsCompleteOnlyWhenEveryListedFileIsGone) {
    load_installer(false);
    ASSERT_EQ(eval("(KORA:CPPATH \"0\" \"C:\\\\SETUP\" \"C:\\\\KORAVIX\")"), "1");
    write("C:\\ACAD\\SUPPORT\\KORAPATH.DAT", "C:\\KORAVIX\n");
    const std::string list = read("C:\\KORAVIX\\dir.txt");
    auto remove = [] { return eval("(KORA:CPPATH \"1\" \"C:\\\\KORAVIX\" \"C:\\\\KORAVIX\")"); };

    // Cut short: its end is missing, so it is not trusted.
    write("C:\\KORAVIX\\dir.txt", list.substr(0, list.find('\n') + 1));
    EXPECT_EQ(remove(), "-5");
    EXPECT_TRUE(exists("C:\\KORAVIX\\LSP.TXT"));
    EXPECT_TRUE(exists("C:\\ACAD\\SUPPORT\\KORAPATH.DAT"));

    // A file that cannot go is named, and KORAPATH.DAT stays for the next try.
    write("C:\\KORAVIX\\dir.txt", list);
    host_set_file_in_use("C:\\KORAVIX\\LSP.TXT", 1);
    EXPECT_EQ(remove(), "-5");
    EXPECT_TRUE(printed_containing("KORA: not removed: C:\\KORAVIX\\LSP.TXT"));
    EXPECT_FALSE(exists("C:\\KORAVIX\\MNU.TXT"));
    EXPECT_TRUE(exists("C:\\ACAD\\SUPPORT\\KORAPATH.DAT"));

    // The list stays with what is left, so the next removal finishes.
    host_set_file_in_use("C:\\KORAVIX\\LSP.TXT", 0);
    EXPECT_EQ(remove(), "99");
    EXPECT_FALSE(exists("C:\\KORAVIX"));
    EXPECT_FALSE(exists("C:\\ACAD\\SUPPORT\\KORAPATH.DAT"));
}

// Install, damage, remove.
class InstallDamageRemove;
using Step = void (*)(InstallDamageRemove&, const fs::path& outside);

struct DamageCase {
    const char* name;
    Step before_install;
    Step damage;
    std::string lsp_after;   // ACAD.LSP after removal; "" for as damaged
    std::string menu_after;  // ACAD.MNU after removal; "" for as damaged
    const char* said;        // what the removal script ends with
    const char* named;       // a line that names what is left, or ""
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class InstallDamageRemove : public testing::DistributionTest, public ::testing::WithParamInterface<DamageCase> {
public:
    using DistributionTest::read;
    using DistributionTest::real;
    using DistributionTest::write;
};

void nothing(InstallDamageRemove&, const fs::path&) {}

std::string installed_block(InstallDamageRemove& t) {
    const std::string lsp = t.read("C:\\ACAD\\SUPPORT\\ACAD.LSP");
    return lsp.substr(0, lsp.size() - kUserLsp.size());
}

void edit_lsp(InstallDamageRemove& t, const std::string& text) { t.write("C:\\ACAD\\SUPPORT\\ACAD.LSP", text); }

void edit_menu(InstallDamageRemove& t, const std::string& text) { t.write("C:\\ACAD\\SUPPORT\\ACAD.MNU", text); }

const std::string kAfter =
    "\r\n(setq user-after-install 1)\r\n;;; Koravista tips: type KVDIM\r\n(setq user-last 1)\r\n";
const std::string kMention = "; load the Koravista aliases by hand when needed\r\n";
const std::string kUserItemMenu =
    std::string(kUserMenu).insert(kUserMenu.find("***POP2"), "[Koravista help]^C^CKVHELP\r\n");
const std::string kDirTxt = "C:\\KORAVIX\\dir.txt";

const DamageCase kCases[] = {
    {"Untouched", nothing, nothing, kUserLsp, kUserMenu, "removal complete.", ""},
    {"UserLinesAfterTheBlock", nothing,
     [](InstallDamageRemove& t, const fs::path&) { edit_lsp(t, t.read("C:\\ACAD\\SUPPORT\\ACAD.LSP") + kAfter); },
     kUserLsp + kAfter, kUserMenu, "removal complete.", ""},
    {"BlockCopiedTwiceAroundUserLines", nothing,
     [](InstallDamageRemove& t, const fs::path&) {
         const std::string block = installed_block(t);
         edit_lsp(t, block + "(setq user-between 1)\r\n" + block + kUserLsp);
     },
     "(setq user-between 1)\r\n" + kUserLsp, kUserMenu, "removal complete.", ""},
    {"UserLineNamesTheProduct", [](InstallDamageRemove& t, const fs::path&) { edit_lsp(t, kMention + kUserLsp); },
     [](InstallDamageRemove& t, const fs::path&) {
         // The block was added all the same.
         EXPECT_EQ(installed_block(t).substr(0, kFirst.size()), kFirst);
     },
     kMention + kUserLsp, kUserMenu, "removal complete.", ""},
    {"HalfBlockIsLeftForTheUser", nothing,
     [](InstallDamageRemove& t, const fs::path&) {
         std::string lsp = t.read("C:\\ACAD\\SUPPORT\\ACAD.LSP");
         edit_lsp(t, lsp.erase(lsp.find(kLast), kLast.size()));
     },
     "", kUserMenu, "removal incomplete", "holds one end of the start-up block"},
    {"UserMenuItemNamesTheProduct", [](InstallDamageRemove& t, const fs::path&) { edit_menu(t, kUserItemMenu); },
     [](InstallDamageRemove& t, const fs::path&) {
         const std::string menu = t.read("C:\\ACAD\\SUPPORT\\ACAD.MNU");
         EXPECT_EQ(menu.substr(0, kUserItemMenu.size()), kUserItemMenu);
         EXPECT_EQ(menu.substr(kUserItemMenu.size(), 9), "***POP9\r\n");
     },
     kUserLsp, kUserItemMenu, "removal complete.", ""},
    {"UserItemInTheProductPullDown", nothing,
     [](InstallDamageRemove& t, const fs::path&) {
         std::string menu = t.read("C:\\ACAD\\SUPPORT\\ACAD.MNU");
         edit_menu(t, menu.insert(menu.find("[Help]"), "[Mine]^C^CMINE\r\n"));
     },
     kUserLsp, "", "removal incomplete", "holds part of the product's pull-down"},
    {"LinkPlantedInTheInstallFolder", nothing,
     [](InstallDamageRemove& t, const fs::path& outside) {
         const fs::path lsp_txt = t.real("C:\\KORAVIX\\LSP.TXT");
         fs::remove(lsp_txt);
         fs::create_symlink(outside / "victim", lsp_txt);
     },
     kUserLsp, kUserMenu, "removal incomplete", "KORA: not removed: C:\\KORAVIX\\LSP.TXT"},
    {"ListOfUserFilesWhereKorapathPoints", nothing,
     [](InstallDamageRemove& t, const fs::path&) {
         auto& f = t;
         f.write("C:\\ACAD\\SUPPORT\\KORAPATH.DAT", "C:\\ACAD\\SUPPORT\n");
         f.write("C:\\ACAD\\SUPPORT\\dir.txt", "       1 ACAD.MNU\r\n       1 ACAD.INI\r\n");
     },
     kUserLsp, kUserMenu, "removal incomplete", "nothing is removed from it"},
    {"ListWithARefusedName", nothing,
     [](InstallDamageRemove& t, const fs::path&) {
         auto& f = t;
         f.write(kDirTxt, f.read(kDirTxt) + "       1 ..\\ACAD\\SUPPORT\\ACAD.INI\r\n");
     },
     kUserLsp, kUserMenu, "removal incomplete", "refused name in dir.txt: ..\\ACAD\\SUPPORT\\ACAD.INI"},
    {"ListCutShort", nothing,
     [](InstallDamageRemove& t, const fs::path&) {
         auto& f = t;
         const std::string list = f.read(kDirTxt);
         f.write(kDirTxt, list.substr(0, list.find('\n') + 1));
     },
     kUserLsp, kUserMenu, "removal incomplete", "was not written by this installer for C:\\KORAVIX"},
    {"ListedFileInUse", nothing,
     [](InstallDamageRemove&, const fs::path&) { host_set_file_in_use("C:\\KORAVIX\\KVACAD.TXT", 1); }, kUserLsp,
     kUserMenu, "removal incomplete", "KORA: not removed: C:\\KORAVIX\\KVACAD.TXT"},
};

TEST_P(InstallDamageRemove, UserFilesComeBackAndRemovalSaysWhatItLeft) {
    const DamageCase& c = GetParam();
    const fs::path outside = runner_->work() / "outside";
    kvtest::write_text(outside / "victim", "VICTIM");
    c.before_install(*this, outside);
    // The external program finds the installation through KORAPATH.DAT.
    load_installer(true);
    install();
    c.damage(*this, outside);
    const std::string lsp_damaged = read("C:\\ACAD\\SUPPORT\\ACAD.LSP");
    const std::string menu_damaged = read("C:\\ACAD\\SUPPORT\\ACAD.MNU");

    eval("(load \"C:\\\\KORAVIX\\\\KVREMOVE.LSP\")");
    // An empty expectation: the user's edit of the product's lines is left
    // exactly as the user left it.
    EXPECT_EQ(read("C:\\ACAD\\SUPPORT\\ACAD.LSP"), c.lsp_after.empty() ? lsp_damaged : c.lsp_after);
    EXPECT_EQ(read("C:\\ACAD\\SUPPORT\\ACAD.MNU"), c.menu_after.empty() ? menu_damaged : c.menu_after);
    EXPECT_EQ(read("C:\\ACAD\\SUPPORT\\ACAD.INI"), kUserIni);
    EXPECT_TRUE(printed_containing(std::string("Koravista: ") + c.said));
    if (*c.named != '\0') {
        EXPECT_TRUE(printed_containing(c.named));
    }
    EXPECT_EQ(kvtest::read_text(outside / "victim"), "VICTIM");
    if (std::string(c.said) == "removal complete.") {
        EXPECT_FALSE(exists("C:\\KORAVIX"));
        EXPECT_FALSE(exists("C:\\ACAD\\SUPPORT\\KORAPATH.DAT"));
    } else {
        EXPECT_FALSE(printed_containing("Koravista: removal complete."));
        // KORAPATH.DAT goes with the last installed file, not before.
        EXPECT_EQ(exists("C:\\ACAD\\SUPPORT\\KORAPATH.DAT"), exists("C:\\KORAVIX"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, InstallDamageRemove, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvi
