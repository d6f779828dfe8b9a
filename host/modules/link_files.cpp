// The file operations of the host API for an external program (library
// kvlink). The host says where a Windows-style path lies on this system and
// whether it holds the file ("PATH <path> <r|w>" answered with the real path
// and 0 or 1); the program then opens, removes or renames the file itself,
// with the same rules as the host's own file layer.
#include "host_files.h"

#include "host/files/atomic_write.h"
#include "host/files/file_modes.h"
#include "host/modules/link_client.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// real is the path on this system; held says the host has the file in use, which the operations
// below weigh differently.
struct Located {
    fs::path real;
    bool held = false;
};

// Asks the host to map a path. A usable answer has RTNORM, the path tagged "s:" and the held flag:
// "s:/tmp/a" and "1" give /tmp/a, held. Anything else, a null path or broken link included, is
// nullopt.
std::optional<Located> locate(const char* path, bool for_writing) {
    if (path == nullptr) return std::nullopt;
    auto answer = host::link::client_call({"PATH", path, for_writing ? "w" : "r"});
    if (!answer || answer->size() < 3 || std::atoi((*answer)[0].c_str()) != RTNORM ||
        (*answer)[1].rfind("s:", 0) != 0) {
        return std::nullopt;
    }
    return Located{fs::path((*answer)[1].substr(2)), (*answer)[2] == "1"};
}

bool writes(const char* mode) { return host::file_mode_writes(mode); }
bool valid_mode(const char* mode) { return host::file_mode_valid(mode); }

}  // namespace

std::FILE* host_fopen(const char* path, const char* mode) {
    // The mode is checked first, so that an invalid one never reaches the host.
    if (!valid_mode(mode)) return nullptr;
    auto at = locate(path, writes(mode));
    std::error_code ec;
    // A held file can still be read, but not opened for writing. Directories are refused
    // explicitly because on Linux fopen can open one for reading and fail only at the first read.
    if (!at || (writes(mode) && at->held) || fs::is_directory(at->real, ec)) return nullptr;
    std::string m = mode;
    // The file is opened in binary whatever was asked: "rt" becomes "rb" and "w" becomes "wb". The
    // 't' is removed because it is not a standard fopen flag.
    if (auto t = m.find('t'); t != std::string::npos) m.erase(t, 1);
    if (m.find('b') == std::string::npos) m += 'b';
    return std::fopen(at->real.c_str(), m.c_str());
}

int host_write_file(const char* path, const char* data, long size, char* reason, int reason_size) {
    auto at = locate(path, true);
    if (!at) {
        // snprintf cuts the text to the caller's buffer, and a missing or empty buffer is skipped.
        if (reason != nullptr && reason_size > 0) std::snprintf(reason, reason_size, "%s", "the path cannot be mapped");
        return -1;
    }
    // The held flag is passed on instead of being tested here, so the shared writer decides and
    // can fill in reason.
    return host::write_module_file(at->real, at->held, data, size, reason, reason_size);
}

int host_remove(const char* path) {
    auto at = locate(path, false);
    std::error_code ec;
    // symlink_status looks at the entry itself, so a symbolic link is refused and not followed.
    // Directories go through host_rmdir.
    if (!at || at->held || !fs::is_regular_file(fs::symlink_status(at->real, ec))) return -1;
    return fs::remove(at->real, ec) && !ec ? 0 : -1;
}

int host_rename(const char* from, const char* to) {
    auto src = locate(from, false);
    auto dst = locate(to, true);
    std::error_code ec;
    if (!src || !dst || src->held || !fs::exists(src->real, ec)) return -1;
    // POSIX rename silently replaces an existing file, so an existing target is refused here. The
    // exception is a target that is the same file as the source.
    if (fs::exists(dst->real, ec) && !fs::equivalent(src->real, dst->real, ec)) return -1;
    fs::rename(src->real, dst->real, ec);
    return ec ? -1 : 0;
}

// Creates one level only: a missing parent is an error, and so is a path that already exists.
int host_mkdir(const char* path) {
    auto at = locate(path, true);
    std::error_code ec;
    if (!at || fs::exists(at->real, ec)) return -1;
    return fs::create_directory(at->real, ec) && !ec ? 0 : -1;
}

int host_rmdir(const char* path) {
    auto at = locate(path, false);
    std::error_code ec;
    // A symbolic link to a directory does not count as one here, and a directory with entries is
    // left alone.
    if (!at || !fs::is_directory(fs::symlink_status(at->real, ec)) || !fs::is_empty(at->real, ec)) return -1;
    return fs::remove(at->real, ec) && !ec ? 0 : -1;
}

int host_exists(const char* path) {
    auto at = locate(path, false);
    std::error_code ec;
    // Links are followed, so a link whose target is missing counts as absent.
    return at && fs::exists(at->real, ec) ? 1 : 0;
}

int host_is_directory(const char* path) {
    auto at = locate(path, false);
    std::error_code ec;
    return at && fs::is_directory(at->real, ec) ? 1 : 0;
}

long host_file_size(const char* path) {
    auto at = locate(path, false);
    std::error_code ec;
    // Directories and missing files give -1, which keeps them apart from an empty file with size
    // 0.
    if (!at || !fs::is_regular_file(at->real, ec)) return -1;
    auto size = fs::file_size(at->real, ec);
    return ec ? -1 : static_cast<long>(size);
}

// Both must be true: the host reports the file as held and it exists on disk.
int host_file_in_use(const char* path) {
    auto at = locate(path, false);
    std::error_code ec;
    return at && at->held && fs::exists(at->real, ec) ? 1 : 0;
}

// The host keeps the mark, so this only sends the request; any nonzero in_use is sent as "1".
int host_set_file_in_use(const char* path, int in_use) {
    if (path == nullptr) return RTERROR;
    auto answer = host::link::client_call({"HOLD", path, in_use != 0 ? "1" : "0"});
    return answer && std::atoi((*answer)[0].c_str()) == RTNORM ? RTNORM : RTERROR;
}

int host_real_path(const char* path, char* result, int size) {
    auto at = locate(path, false);
    if (!at || result == nullptr || size <= 0) return RTERROR;
    const std::string text = at->real.string();
    // The NUL needs room as well: a path of 10 characters needs size 11. A path that does not fit
    // is refused, not cut, and result stays unchanged.
    if (text.size() + 1 > static_cast<std::size_t>(size)) return RTERROR;
    std::memcpy(result, text.c_str(), text.size() + 1);
    return RTNORM;
}
