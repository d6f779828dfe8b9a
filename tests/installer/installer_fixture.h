// A fresh host for each installer test: the root of a kvhost runner in the
// test's own temporary folder (so the same root can be handed to a started
// kvhost), a new LISP session and registry, and helpers to write and read
// files under the root by their Windows-style paths.
#pragma once

#include "tests/support/kvhost_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace kvi::testing {

class InstallerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The real file a Windows-style path names under the root.
    std::filesystem::path real(const std::string& windows_path) const;
    void write(const std::string& windows_path, const std::string& bytes) const;
    std::string read(const std::string& windows_path) const;
    bool exists(const std::string& windows_path) const;

    std::unique_ptr<kvtest::KvhostRunner> runner_;
    std::filesystem::path root_;
};

// The printed form of what `text` evaluates to, "<error>" when it fails.
std::string eval(const std::string& text);

// Whether a line printed on the host's command line contains `text`.
bool printed_containing(const std::string& text);
std::string file_text(const std::filesystem::path& p);

// The user's own start-up file, menu and search path before any installation.
extern const std::string kUserLsp;
extern const std::string kUserMenu;
extern const std::string kUserIni;

// A root with the user's ACAD.LSP, ACAD.MNU and ACAD.INI in C:\ACAD\SUPPORT
// and the distribution (the installer's templates and scripts and a sample)
// in C:\SETUP.
class DistributionTest : public InstallerTest {
protected:
    void SetUp() override;
    // Loads the module build (kvstub14) or the external program (kvinstall).
    void load_installer(bool external);
    // Runs KVSETUP.LSP into C:\KORAVIX and expects it to say it is complete.
    void install();
};

}  // namespace kvi::testing
