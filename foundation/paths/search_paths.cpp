// Home-directory discovery and the support-file search.
#include "foundation/paths/search_paths.h"
#include "foundation/host_access/system_variables.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/core/console_output.h"
#include "foundation/text/line_reader.h"
#include "foundation/text/path_text.h"
#include "host_files.h"
#include "host_registry.h"

namespace kv {
namespace {

constexpr const char* kProductKey = "Software\\Autodesk\\Autocad\\R14.0";
constexpr const char* kModuleKeyRoot = "Software\\KORA\\Koravista\\R3.0";
constexpr const char* kLoaderSubkey = "Koravista30\\Loader";
constexpr std::uint32_t kRegistryStringLimit = 256;
constexpr int kFindResultSize = 520;

struct SearchPathState {
    std::string acad_directory;
    bool acad_found = false;
    std::string home_directory;
    bool home_found = false;
    bool korapath_reported = false;
};

SearchPathState& search_state() {
    static SearchPathState state;
    return state;
}

std::string bounded(std::string path) {
    if (path.size() > kMaxPathLength) path.resize(kMaxPathLength);
    return path;
}

// ads_findfile into a string; empty when not found.
bool host_find(const std::string& name, std::string& found) {
    char result[kFindResultSize] = {};
    if (ads_findfile(name.c_str(), result) != RTNORM) return false;
    result[kFindResultSize - 1] = '\0';
    found = result;
    return true;
}

std::string upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// The folder part of a found path, with its trailing separator.
std::string folder_of(const std::string& path) {
    const auto cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string with_separator(std::string folder) {
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder.push_back('\\');
    return folder;
}

// The module writes its files into the home directory, so the fallback must
// never settle on whatever folder the current drawing lies in: a hit there
// is ignored and the support folders are asked one by one instead.
bool support_path_hit(std::string_view name_view, std::string& found) {
    const std::string name(name_view);
    std::string hit;
    const std::string drawing_folder = upper(with_separator(ADS_tools_getvar_string("DWGPREFIX")));
    if (host_find(name, hit) && upper(folder_of(hit)) != drawing_folder) {
        found = hit;
        return true;
    }
    const std::string support = ADS_tools_getvar_string("ACADPREFIX");
    std::size_t start = 0;
    while (start <= support.size()) {
        const auto end = std::min(support.find(';', start), support.size());
        const std::string folder = support.substr(start, end - start);
        if (!folder.empty() && host_find(join_path(folder, name), hit)) {
            found = hit;
            return true;
        }
        start = end + 1;
    }
    return false;
}

// A REG_SZ value of at most 256 bytes, up to its first NUL.
bool query_string(HKEY key, const char* name, std::string& out) {
    unsigned char data[kRegistryStringLimit] = {};
    std::uint32_t size = kRegistryStringLimit;
    std::uint32_t type = REG_NONE;
    if (RegQueryValueExA(key, name, nullptr, &type, data, &size) != ERROR_SUCCESS) return false;
    if (type != REG_SZ) return false;
    size = std::min(size, kRegistryStringLimit);
    const auto* text = reinterpret_cast<const char*>(data);
    out.assign(text, std::find(text, text + size, '\0'));
    return true;
}

bool read_registry_string(const std::string& key_path, const char* name, std::string& out) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return false;
    }
    const bool ok = query_string(key, name, out);
    RegCloseKey(key);
    return ok;
}

std::string trim_blanks(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The real path of a folder, without a trailing separator; empty when the
// host cannot map it.
std::string real_folder(const std::string& folder) {
    char real[kFindResultSize * 2] = {};
    if (host_real_path(folder.c_str(), real, sizeof real) != RTNORM) return {};
    std::string out = real;
    while (out.size() > 1 && (out.back() == '/' || out.back() == '\\')) out.pop_back();
    return out;
}

// A folder whose parent is itself: the top folder of a drive.
bool top_of_drive(const std::string& folder) {
    const std::string real = real_folder(folder);
    return !real.empty() && real == real_folder(join_path(folder, ".."));
}

// Whether the folder KORAPATH.DAT names can be the home directory: one that
// is there and is not a drive's top folder (which an empty line or a path of
// ".." would otherwise make the place of every file the module writes). A
// folder that cannot is reported, once.
bool usable_korapath(const std::string& folder) {
    std::string problem;
    if (folder.empty()) {
        problem = "names no folder";
    } else if (host_is_directory(folder.c_str()) != 1) {
        problem = "names the folder " + folder + ", which is not there";
    } else if (top_of_drive(folder)) {
        problem = "names " + folder + ", the top folder of a drive";
    }
    if (problem.empty()) return true;
    SearchPathState& state = search_state();
    if (!state.korapath_reported) {
        state.korapath_reported = true;
        print_text("\nKORAPATH.DAT " + problem + "; the module's files are not read or written there.\n");
    }
    return false;
}

}  // namespace

int acad_directory(std::string& out) {
    SearchPathState& state = search_state();
    if (state.acad_found) {
        out = state.acad_directory;
        return 1;
    }
    for (const char* name : {"acad.exe", "acad"}) {
        std::string found;
        if (!host_find(name, found)) continue;
        const std::string folder = folder_of(found);
        state.acad_directory = bounded(folder.empty() ? folder : folder.substr(0, folder.size() - 1));
        state.acad_found = true;
        out = state.acad_directory;
        return 1;
    }
    out = "none";
    return 0;
}

int loader_key_path(std::string& out) {
    out.clear();
    std::string current;
    if (!read_registry_string(kProductKey, "CurVer", current)) return 0;
    out = std::string(kModuleKeyRoot) + "\\" + current + "\\" + kLoaderSubkey;
    return 1;
}

int registered_home_directory(std::string& out) {
    std::string key_path;
    if (!loader_key_path(key_path)) return 0;
    std::string module;
    if (!read_registry_string(key_path, "MODULE", module)) return 0;
    // Installers and users spell the file name in any case.
    const auto at = upper(module).find("KORAVIX.ARX");
    if (at != std::string::npos && at > 0) module.resize(at - 1);
    out = bounded(module);
    return 1;
}

int read_korapath_file(std::string& out) {
    std::string acad;
    if (!acad_directory(acad)) return 0;
    std::FILE* file = host_fopen(join_path(acad, "KORAPATH.DAT").c_str(), "r");
    if (file == nullptr) return 0;
    std::string line;
    read_line(file, kMaxPathLength + 2, line);
    std::fclose(file);
    out = bounded(trim_blanks(line));
    return 1;
}

int home_directory(std::string& out) {
    SearchPathState& state = search_state();
    if (state.home_found) {
        out = state.home_directory;
        return 1;
    }
    std::string found;
    bool ok = registered_home_directory(found) > 0 || (read_korapath_file(found) > 0 && usable_korapath(found));
    if (!ok) {
        for (const char* name : {"koravix.dcl", "koravix.icl", "kvset.dat"}) {
            std::string hit;
            if (support_path_hit(name, hit)) {
                found = bounded(folder_of(hit));
                ok = true;
                break;
            }
        }
    }
    if (!ok) return 0;
    state.home_directory = found;
    state.home_found = true;
    out = found;
    return 1;
}

namespace {

// The file found by the first search, else in the home directory: 1 with its
// path in result, else 0 with an empty result.
template <class FirstSearch>
int find_then_in_home(std::string_view name, std::string& result, FirstSearch first) {
    std::string found;
    std::string home;
    if (first(found) || (home_directory(home) && host_find(join_path(home, name), found))) {
        result = found;
        return 1;
    }
    result.clear();
    return 0;
}

}  // namespace

int find_support_file(int /*ignored*/, std::string_view name, std::string& result) {
    return find_then_in_home(name, result, [&](std::string& found) { return host_find(std::string(name), found); });
}

int find_on_support_path(std::string_view name, std::string& result) {
    return find_then_in_home(name, result, [&](std::string& found) { return support_path_hit(name, found); });
}

void reset_search_paths() { search_state() = SearchPathState{}; }

}  // namespace kv
