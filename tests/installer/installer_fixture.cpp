// The installer tests' host: one temporary root per test.
#include "tests/installer/installer_fixture.h"

#include "host/console/console.h"
#include "host/console/transcript.h"
#include "host/files/path_map.h"
#include "host/lisp/lisp.h"
#include "host/modules/module_loader.h"
#include "host/registry/registry_store.h"
#include "host/session/session.h"
#include "host/sysvars/sysvar_table.h"
#include "installer/common/install_state.h"
#include "tests/support/temp_dir.h"

#include <algorithm>

namespace kvi::testing {

// Gives a test a clean host inside the test process. Session, LISP, console, registry and
// installer state are shared by the whole process, so SetUp resets them and points the host at a
// new temporary root. The file helpers turn Windows-style paths into real ones below that root.
// DistributionTest adds a user's ACAD files and a setup folder; its tests load the installer first
// and then call install.
void InstallerTest::SetUp() {
    runner_ = std::make_unique<kvtest::KvhostRunner>();
    root_ = runner_->root();
    host::install_session();
    host::lisp_reset();
    host::console_reset();
    host::console_set_batch(true);
    host::transcript_clear();
    host::sysvars_reset();
    host::set_root(root_);
    host::set_support_path({});
    host::reset_registry();
    host::seed_registry();
    reset_install_state();
}

// Applications are unloaded while the host and its files still exist. The runner goes last,
// because the root belongs to it.
void InstallerTest::TearDown() {
    host::unload_all_applications();
    reset_install_state();
    host::reset_registry();
    runner_.reset();
}

// A path the host cannot map gives an empty path, which exists() then reports as not there.
std::filesystem::path InstallerTest::real(const std::string& windows_path) const {
    auto p = host::map_path(windows_path);
    return p ? *p : std::filesystem::path();
}

void InstallerTest::write(const std::string& windows_path, const std::string& bytes) const {
    kvtest::write_text(real(windows_path), bytes);
}

std::string InstallerTest::read(const std::string& windows_path) const { return kvtest::read_text(real(windows_path)); }

bool InstallerTest::exists(const std::string& windows_path) const {
    std::error_code ec;
    // With the error code the call does not throw on a file system error but gives false.
    return std::filesystem::exists(real(windows_path), ec);
}

std::string eval(const std::string& text) {
    auto r = host::lisp_eval_text(text);
    return r ? host::lisp_prin1_text(*r) : "<error>";
}

bool printed_containing(const std::string& text) {
    const auto& t = host::transcript();
    // The search goes line by line, so text split over two printed lines is not found. Anything
    // printed since SetUp cleared the transcript counts, not just the last command's output.
    return std::any_of(t.begin(), t.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

std::string file_text(const std::filesystem::path& p) { return kvtest::read_text(p); }

// The text has no final line end on purpose worth keeping: an edit that tidies the end of the file
// would show up as a difference.
const std::string kUserLsp = "; the user's own start-up lines\r\n(setq user-loaded 1)\r\n(princ)";
// Pull-downs 1 to 8 are taken, so the product's own gets 9.
const std::string kUserMenu =
    "***MENUGROUP=ACAD\r\n***POP1\r\n[File]\r\n[New]^C^CNEW\r\n***POP2\r\n[Edit]\r\n***POP3\r\n[View]\r\n"
    "***POP4\r\n[Insert]\r\n***POP5\r\n[Format]\r\n***POP6\r\n[Tools]\r\n***POP7\r\n[Draw]\r\n***POP8\r\n"
    "[Dimension]\r\n";
const std::string kUserIni = "[General]\r\nACAD=C:\\ACAD\\SUPPORT;C:\\ACAD\\FONTS\r\nMenu=acad\r\n";

void DistributionTest::SetUp() {
    // The base part comes first, since write() needs the new root.
    InstallerTest::SetUp();
    write("C:\\ACAD\\SUPPORT\\ACAD.LSP", kUserLsp);
    write("C:\\ACAD\\SUPPORT\\ACAD.MNU", kUserMenu);
    write("C:\\ACAD\\SUPPORT\\ACAD.INI", kUserIni);
    const std::filesystem::path support = std::filesystem::path(KV_SOURCE_DIR) / "support" / "installer";
    // The iterator does not go into subfolders, so the sample is written separately below.
    for (const auto& f : std::filesystem::directory_iterator(support)) {
        write("C:\\SETUP\\" + f.path().filename().string(), file_text(f.path()));
    }
    write("C:\\SETUP\\SAMPLES\\BRACKET.DXF",
          file_text(std::filesystem::path(KV_SOURCE_DIR) / "samples" / "bracket.dxf"));
}

void DistributionTest::load_installer(bool external) {
    const std::string path = external ? KV_KVINSTALL : KV_KVSTUB14;
    // Both load functions return the path as a quoted string. It is pasted into LISP text
    // unescaped, so it must not contain backslashes. A failed ASSERT leaves this helper but not
    // the test that called it.
    ASSERT_EQ(eval(std::string(external ? "(xload \"" : "(arxload \"") + path + "\")"), "\"" + path + "\"");
    ASSERT_TRUE(printed_containing("Koravista Installation Version: 3.0.5 Loaded"));
}

void DistributionTest::install() {
    // One setq sets both variables and returns the last value, kora-dest, printed with its
    // backslash doubled. The result of the load is not looked at; the printed message decides.
    ASSERT_EQ(eval("(setq kora-source \"C:\\\\SETUP\" kora-dest \"C:\\\\KORAVIX\")"), "\"C:\\\\KORAVIX\"");
    eval("(load \"C:\\\\SETUP\\\\KVSETUP.LSP\")");
    ASSERT_TRUE(printed_containing("Koravista: installation complete."));
}

}  // namespace kvi::testing
