// The root of the in-process host for one test: a temporary folder of the
// test's own, made the host's root for the test's lifetime and forgotten with
// the folder at its end, so that the next test must give its own.
#pragma once

#include "tests/support/temp_dir.h"

#include <filesystem>

namespace kvtest {

class HostRoot {
public:
    HostRoot();
    ~HostRoot();
    HostRoot(const HostRoot&) = delete;
    HostRoot& operator=(const HostRoot&) = delete;

    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return dir_ / name; }

private:
    TempDir dir_;
};

}  // namespace kvtest
