// The file operations of the host API on top of the path layer, with the
// Windows rules the installer relies on: a file the host holds cannot be
// written, removed or replaced, and rename never overwrites.
#include "host_files.h"

#include "ads_sysvars.h"
#include "host/api/api_edge.h"
#include "host/files/atomic_write.h"
#include "host/files/file_modes.h"
#include "host/files/path_map.h"
#include "host/text/names.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Carries out the host's file calls on Windows-style paths. The public functions pass a static
// body through at_api_edge or at_api_edge_or; the body maps the path to a real file, or searches
// for it, and then acts on that file. The set of held files lives in the path layer:
// host_set_file_in_use changes it, and opening for writing, writing, removing and renaming consult
// it before they touch the disk. For names without a folder, find_file tries the drawing's folder,
// the support path and ACADPREFIX in that order, and file_search_places lists the same places in
// the same order.
bool writes(const char* mode) { return host::file_mode_writes(mode); }
bool valid_mode(const char* mode) { return host::file_mode_valid(mode); }

// A null path and one that map_path refuses both come back as nullopt, so the bodies need a single
// test for either.
std::optional<fs::path> mapped(const char* path) {
    if (path == nullptr) return std::nullopt;
    return host::map_path(path);
}

// Copies the whole text with its terminator or nothing, because a cut path could name another
// file. A text of 511 characters just fits a size of 512.
bool copy_out(const std::string& text, char* result, std::size_t size) {
    if (text.size() + 1 > size) return false;
    std::memcpy(result, text.c_str(), text.size() + 1);
    return true;
}

// The real file found at `dir` + `name` (dir in Windows form), or nullopt.
std::optional<fs::path> find_in(const std::string& dir, const std::string& name) {
    // An empty folder means that none is set. Going on would call back() on an empty string and
    // search the top of the current drive.
    if (dir.empty()) return std::nullopt;
    std::string joined = dir;
    if (joined.back() != '\\' && joined.back() != '/') joined += '\\';
    joined += name;
    auto real = host::map_path(joined);
    std::error_code ec;
    // A folder carrying the wanted name does not count, so the search moves on to the next place.
    if (!real || !fs::is_regular_file(*real, ec)) return std::nullopt;
    return real;
}

std::vector<std::string> acadprefix_folders() {
    std::vector<std::string> out;
    resbuf rb{};
    // A variable that is missing or not a string gives an empty list, which callers treat as no
    // places to search.
    if (ads_getvar("ACADPREFIX", &rb) != RTNORM || rb.restype != RTSTR || rb.resval.rstring == nullptr) {
        return out;
    }
    // The string belongs to this function after the call, so it is copied before being freed.
    std::string all = rb.resval.rstring;
    std::free(rb.resval.rstring);
    std::size_t start = 0;
    // Empty entries are dropped. For "A;;B" start goes 0, 2, 3, 5: A is taken, the empty piece at
    // 2 is skipped, B is taken, and 5 is past the size of 4, which ends the loop.
    while (start <= all.size()) {
        std::size_t end = all.find(';', start);
        if (end == std::string::npos) end = all.size();
        if (end > start) out.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace

static std::FILE* fopen_body(const char* path, const char* mode) {
    // The mode is checked before writes() sees it, because that function hands it to strchr, which
    // cannot take null.
    if (!valid_mode(mode)) return nullptr;
    auto real = mapped(path);
    if (!real) return nullptr;
    if (writes(mode)) {
        // The refusal has to come before fopen, since a "w" mode empties the file on opening.
        // Reading a held file is still allowed.
        if (host::file_held(*real)) return nullptr;
        host::ensure_drive_folder(*real);
    }
    std::string m = mode;
    // The bytes stay as written: there is no text translation on this system,
    // but make that explicit for the C library.
    if (m.find('b') == std::string::npos) {
        // "rt" becomes "rb", "w" becomes "wb" and "r+" becomes "r+b".
        auto t = m.find('t');
        if (t != std::string::npos) m.erase(t, 1);
        m += 'b';
    }
    std::error_code ec;
    // On Linux fopen opens a folder for reading and only the later reads fail, so folders are
    // turned away here.
    if (fs::is_directory(*real, ec)) return nullptr;
    return std::fopen(real->c_str(), m.c_str());
}
std::FILE* host_fopen(const char* path, const char* mode) { return host::at_api_edge(fopen_body, path, mode); }

static int write_file_body(const char* path, const char* data, long size, char* reason, int reason_size) {
    auto real = mapped(path);
    if (!real) {
        if (reason != nullptr && reason_size > 0) std::snprintf(reason, reason_size, "%s", "the path cannot be mapped");
        return -1;
    }
    // A link to a file the host holds is as much in use as the file.
    std::error_code ec;
    // weakly_canonical follows links and accepts a file that does not exist yet. If it fails, only
    // the mapped path is tested.
    const fs::path target = fs::weakly_canonical(*real, ec);
    const bool held = host::file_held(*real) || (!ec && host::file_held(target));
    // Nothing is created for a held file; write_module_file then gives the refusal and its reason.
    if (!held) host::ensure_drive_folder(*real);
    return host::write_module_file(*real, held, data, size, reason, reason_size);
}
int host_write_file(const char* path, const char* data, long size, char* reason, int reason_size) {
    return host::at_api_edge_or(-1, write_file_body, path, data, size, reason, reason_size);
}

static int remove_body(const char* path) {
    auto real = mapped(path);
    std::error_code ec;
    // symlink_status does not follow links, so a link is refused instead of being removed. A
    // missing file and a folder fail the same test.
    if (!real || !fs::is_regular_file(fs::symlink_status(*real, ec)) || host::file_held(*real)) return -1;
    // remove returns false without an error when nothing was there, so both results are needed for
    // success.
    return fs::remove(*real, ec) && !ec ? 0 : -1;
}
int host_remove(const char* path) { return host::at_api_edge_or(-1, remove_body, path); }

static int rename_body(const char* from, const char* to) {
    auto src = mapped(from);
    auto dst = mapped(to);
    std::error_code ec;
    if (!src || !dst || !fs::exists(*src, ec) || host::file_held(*src)) return -1;
    // Renaming to a name that differs only in case is allowed; anything else
    // that exists stays.
    if (fs::exists(*dst, ec) && !fs::equivalent(*src, *dst, ec)) return -1;
    // The library's rename replaces an existing file, so the rule against overwriting rests on the
    // check before this call.
    fs::rename(*src, *dst, ec);
    return ec ? -1 : 0;
}
int host_rename(const char* from, const char* to) { return host::at_api_edge_or(-1, rename_body, from, to); }

static int mkdir_body(const char* path) {
    auto real = mapped(path);
    if (!real) return -1;
    // create_directory makes just the last level, so the drive's folder has to be there first.
    // Other missing parents still make the call fail.
    host::ensure_drive_folder(*real);
    std::error_code ec;
    if (fs::exists(*real, ec)) return -1;
    return fs::create_directory(*real, ec) && !ec ? 0 : -1;
}
int host_mkdir(const char* path) { return host::at_api_edge_or(-1, mkdir_body, path); }

static int rmdir_body(const char* path) {
    auto real = mapped(path);
    std::error_code ec;
    // A link to a folder is refused, as is a folder with anything in it. is_empty returns false on
    // error, so a folder that cannot be read is kept as well.
    if (!real || !fs::is_directory(fs::symlink_status(*real, ec)) || !fs::is_empty(*real, ec)) return -1;
    return fs::remove(*real, ec) && !ec ? 0 : -1;
}
int host_rmdir(const char* path) { return host::at_api_edge_or(-1, rmdir_body, path); }

// Links are followed, so a dangling link counts as not existing.
static int exists_body(const char* path) {
    auto real = mapped(path);
    std::error_code ec;
    return real && fs::exists(*real, ec) ? 1 : 0;
}
int host_exists(const char* path) { return host::at_api_edge_or(0, exists_body, path); }

static int is_directory_body(const char* path) {
    auto real = mapped(path);
    std::error_code ec;
    return real && fs::is_directory(*real, ec) ? 1 : 0;
}
int host_is_directory(const char* path) { return host::at_api_edge_or(0, is_directory_body, path); }

// Gives -1 for anything but a regular file, which keeps an empty file (0) apart from a missing
// one.
static long file_size_body(const char* path) {
    auto real = mapped(path);
    std::error_code ec;
    if (!real || !fs::is_regular_file(*real, ec)) return -1;
    auto size = fs::file_size(*real, ec);
    return ec ? -1 : static_cast<long>(size);
}
long host_file_size(const char* path) { return host::at_api_edge_or(-1L, file_size_body, path); }

static int file_in_use_body(const char* path) {
    auto real = mapped(path);
    std::error_code ec;
    // A path can be held before its file exists; it is reported as in use only once the file is
    // there.
    return real && fs::exists(*real, ec) && host::file_held(*real) ? 1 : 0;
}
int host_file_in_use(const char* path) { return host::at_api_edge_or(0, file_in_use_body, path); }

// Holds are not counted: after two calls with in_use set, a single call with 0 releases the file.
// The file need not exist.
static int set_file_in_use_body(const char* path, int in_use) {
    auto real = mapped(path);
    if (!real) return RTERROR;
    if (in_use != 0) {
        host::hold_file(*real);
    } else {
        host::release_file(*real);
    }
    return RTNORM;
}
int host_set_file_in_use(const char* path, int in_use) { return host::at_api_edge(set_file_in_use_body, path, in_use); }

// The file need not exist; the result is where it would be. A buffer too small gives RTERROR and
// is left unwritten.
static int real_path_body(const char* path, char* result, int size) {
    auto real = mapped(path);
    if (!real || result == nullptr || size <= 0) return RTERROR;
    return copy_out(real->string(), result, static_cast<std::size_t>(size)) ? RTNORM : RTERROR;
}
int host_real_path(const char* path, char* result, int size) {
    return host::at_api_edge(real_path_body, path, result, size);
}

namespace host {

std::optional<fs::path> find_support_file(std::string_view name) {
    const std::string n(name);
    for (const auto& dir : support_path()) {
        if (auto real = find_in(dir, n)) return real;
    }
    // ACADPREFIX is read only when the support path has no match, and anew for each such search,
    // so a changed value takes effect at once.
    for (const auto& dir : acadprefix_folders()) {
        if (auto real = find_in(dir, n)) return real;
    }
    return std::nullopt;
}

std::optional<fs::path> find_file(std::string_view name, std::string_view default_ext) {
    std::vector<std::string> names{std::string(name)};
    // The name as typed is tried in all places before the extended one: "door" with ".dwg" looks
    // everywhere for door, then everywhere for door.dwg.
    if (!default_ext.empty() && !name_has_extension(name))
        names.push_back(std::string(name) + std::string(default_ext));
    for (const auto& n : names) {
        std::error_code ec;
        // A name with a folder or drive stands for one place, so the search folders are not tried
        // for it.
        if (n.find_first_of("\\/:") != std::string::npos) {
            auto real = resolve_user_path(n);
            if (real && fs::is_regular_file(*real, ec)) return real;
            continue;
        }
        std::string bare = n;
        if (bare.size() >= 2 && bare.front() == '"' && bare.back() == '"') bare = bare.substr(1, bare.size() - 2);
        if (auto real = find_in(drawing_directory(), bare)) return real;
        if (auto real = find_support_file(bare)) return real;
    }
    return std::nullopt;
}

namespace {

// Works on the text alone, so it also serves folders that do not exist and leaves links as they
// are. One common form lets file_search_places recognise repeats.
fs::path absolute_form(const fs::path& p) {
    std::error_code ec;
    const fs::path a = fs::absolute(p, ec);
    return (ec ? p : a).lexically_normal();
}

}  // namespace

FileSearch file_search_places(std::string_view name) {
    FileSearch out;
    std::string n(name);
    if (n.find_first_of("\\/:") != std::string::npos) {
        if (auto real = resolve_user_path(n)) out.places.push_back(absolute_form(*real));
        std::string_view text = trim(n);
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
        // Only a name with neither a drive nor a leading separator depends on a starting folder,
        // so only then is relative_to filled in.
        const bool drive = text.size() >= 2 && text[1] == ':';
        if (!drive && !text.empty() && text.front() != '/' && text.front() != '\\')
            out.relative_to = drawing_folder().empty() ? "the working folder" : "the drawing's folder";
        return out;
    }
    out.bare = true;
    // Skips unset and unmappable folders and those already listed. A folder named by both the
    // support path and ACADPREFIX keeps its earlier position, which is the one searched first.
    auto add = [&](const std::string& dir) {
        if (dir.empty()) return;
        auto real = map_path(dir);
        if (!real) return;
        const fs::path place = absolute_form(*real);
        if (std::find(out.places.begin(), out.places.end(), place) == out.places.end()) out.places.push_back(place);
    };
    add(drawing_directory());
    for (const auto& dir : support_path()) add(dir);
    for (const auto& dir : acadprefix_folders()) add(dir);
    return out;
}

// A file outside the root and the mounted drives has no Windows form and is given by its real
// path.
std::string findfile_form(const fs::path& real) { return windows_path_of(real).value_or(real.string()); }

}  // namespace host

static int findfile_body(const char* fname, char* result) {
    if (fname == nullptr || result == nullptr || *fname == '\0') return RTERROR;
    // The call passes no size for result, so callers must supply this many bytes. A longer path
    // gives RTERROR and is not cut.
    constexpr std::size_t kResultSize = 512;
    auto real = host::find_file(fname);
    if (!real || !copy_out(host::findfile_form(*real), result, kResultSize)) return RTERROR;
    return RTNORM;
}
int ads_findfile(const char* fname, char* result) { return host::at_api_edge(findfile_body, fname, result); }
