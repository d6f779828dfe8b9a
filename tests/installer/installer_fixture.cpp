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

namespace kvi::testing {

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

void InstallerTest::TearDown() {
    host::unload_all_applications();
    reset_install_state();
    host::reset_registry();
    runner_.reset();
}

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
    return std::filesystem::exists(real(windows_path), ec);
}

std::string eval(const std::string& text) {
    auto r = host::lisp_eval_text(text);
    return r ? host::lisp_prin1_text(*r) : "<error>";
}

}  // namespace kvi::testing
