// Runs the kvhost program as a user would, in a temporary folder of the
// running test: root/ is the host's file root (passed as --root, so nothing is
// written into the user's home), work/ holds the test's drawings and scripts.
#pragma once

#include "tests/support/temp_dir.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kvtest {

struct KvhostRun {
    int status = -1;     // exit status, -1 when the program did not exit normally
    std::string output;  // standard output and standard error, interleaved
};

class KvhostRunner {
public:
    KvhostRunner();

    std::filesystem::path root() const { return dir_ / "root"; }
    std::filesystem::path work() const { return dir_ / "work"; }
    // Writes a file under work/ and returns its path.
    std::filesystem::path write(const std::string& name, std::string_view text) const;

    // kvhost --root ROOT ARGS..., reading `input` as its standard input.
    KvhostRun run(const std::vector<std::string>& args, std::string_view input = {}) const;

private:
    TempDir dir_;
};

}  // namespace kvtest
