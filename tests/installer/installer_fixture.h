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

}  // namespace kvi::testing
