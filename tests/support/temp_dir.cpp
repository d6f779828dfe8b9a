// Per-test temporary folders and the two file helpers tests use with them.
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace kvtest {

namespace fs = std::filesystem;

namespace {

std::string running_test_name() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // No test is current in code that runs outside a test body or fixture, such as a global's
    // constructor.
    if (info == nullptr) return "kvtest";
    return std::string(info->test_suite_name()) + "." + info->name();
}

// Parameterised names hold '/' and may hold anything a case folder is called.
std::string file_name_of(std::string_view label) {
    std::string out;
    for (char c : label) {
        // The cast matters because isalnum is undefined for negative char values.
        // "Sizes/Fit.Holds/0" becomes "Sizes_Fit.Holds_0", a single path component.
        const bool plain = std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-' || c == '_';
        out += plain ? c : '_';
    }
    // Labels cut to the same text still get separate folders, through the suffix mkdtemp picks.
    return out.substr(0, 120);
}

}  // namespace

TempDir::TempDir() : TempDir(running_test_name()) {}

TempDir::TempDir(std::string_view label) {
    std::string pattern = (fs::path(::testing::TempDir()) / ("kv_" + file_name_of(label) + "_XXXXXX")).string();
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = buffer.data();
}

TempDir::~TempDir() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

fs::path write_text(const fs::path& file, std::string_view text) {
    if (file.has_parent_path()) fs::create_directories(file.parent_path());
    // The temporary stream closes at the semicolon, so the text is written out before the path is
    // returned.
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace kvtest
