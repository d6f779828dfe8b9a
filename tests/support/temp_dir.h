// A temporary folder of one test: made with mkdtemp under GoogleTest's
// temporary directory, named after the running test, removed with the object.
// The suite runs its cases in parallel, so no test shares a fixed path.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kvtest {

class TempDir {
public:
    // Named after the running test ("Suite.Name"), or `label` outside a test.
    TempDir();
    explicit TempDir(std::string_view label);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// Writes `text` to `file` (folders made as needed); returns the path.
std::filesystem::path write_text(const std::filesystem::path& file, std::string_view text);
// The bytes of `file`, empty when it cannot be read.
std::string read_text(const std::filesystem::path& file);

}  // namespace kvtest
