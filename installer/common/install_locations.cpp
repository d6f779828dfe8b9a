// Finding an earlier installation, AutoCAD's directory and KORAPATH.DAT.
#include "installer/common/install_locations.h"

#include "installer/common/install_state.h"
#include "installer/common/install_text.h"

#include "ads.h"

namespace kvi {

namespace {

constexpr const char* kInstallPathFile = "KORAPATH.DAT";

// Writes path only on success, so a caller's earlier value survives a failed search.
bool findfile(const std::string& name, std::string& path) {
    char found[512];
    if (ads_findfile(name.c_str(), found) != RTNORM) return false;
    path = found;
    return true;
}

// The folder part of a found path, with its trailing backslash.
std::string folder_of(const std::string& path) {
    const auto sep = path.find_last_of("\\/");
    return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

std::string without_trailing_separator(std::string dir) {
    // "C:\KORA\" becomes "C:\KORA"; the size test keeps a lone separator from turning into an
    // empty string.
    if (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
    return dir;
}

}  // namespace

bool find_acad_dir(std::string& dir) {
    auto& cached = install_state().acad_dir;
    // An empty cache also means "not found yet", so a failed search is tried again on the next
    // call.
    if (cached.empty()) {
        std::string found;
        for (const char* name : {"acad.exe", "acad.ini", "acad.cfg"}) {
            // AutoCAD's own search only: the install directory is looked up
            // through KORAPATH.DAT, which lies in this directory.
            if (findfile(name, found)) break;
            found.clear();
        }
        // The directory is everything before the file's own name, not before
        // the first "acad." that may stand in a folder name.
        if (!found.empty()) cached = folder_of(found);
    }
    dir = cached;
    return !cached.empty();
}

bool read_install_path_file(std::string& dir) {
    std::string acad;
    if (!find_acad_dir(acad)) return false;
    auto lines = read_text_lines(acad + kInstallPathFile);
    if (!lines || lines->empty()) return false;
    std::string line = lines->front().text;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    // A first line of nothing but blanks and tabs counts as no entry, and dir keeps its value.
    if (line.empty()) return false;
    dir = line;
    return true;
}

int write_install_path_file(const std::string& dir) {
    std::string acad;
    if (!find_acad_dir(acad)) return 0;
    return write_own_file(acad + kInstallPathFile, dir + "\n") ? 1 : 0;
}

bool remove_install_path_file() {
    std::string acad;
    if (!find_acad_dir(acad)) return false;
    return host_remove((acad + kInstallPathFile).c_str()) == 0;
}

bool find_install_dir(std::string& dir) {
    std::string found;
    // The default registration service answers 0, so the search then goes on to KORAPATH.DAT and
    // last to the dialog files.
    if (read_registered_install_dir(found) == 1 && !found.empty()) {
        dir = found;
        return true;
    }
    if (read_install_path_file(found)) {
        dir = found;
        return true;
    }
    for (const char* name : {"koravix.dcl", "koravix.icl"}) {
        if (findfile(name, found)) {
            dir = folder_of(found);
            return true;
        }
    }
    return false;
}

bool find_install_file(const std::string& name, std::string& path) {
    if (findfile(name, path)) return true;
    std::string dir;
    if (!find_install_dir(dir)) return false;
    // join_install_path puts the whole path in upper case: "C:\Kora" and "koravix.dcl" are
    // searched as "C:\KORA\KORAVIX.DCL".
    return findfile(join_install_path(dir, name), path);
}

std::string proposed_install_dir() {
    std::string found;
    if (find_install_file("koravix.dcl", found)) return without_trailing_separator(folder_of(found));
    std::string drive = "C:";
    // Takes the drive from the first character of the path: "D:\ACAD\acad.exe" gives "D:" and so
    // the proposal "D:\KORAVIX".
    if (findfile("acad.exe", found) && !found.empty()) drive = std::string(1, found[0]) + ":";
    return join_install_path(drive, "KORAVIX");
}

std::string dialog_file_dir() {
    std::string found;
    if (find_install_file("koravix.dcl", found)) return without_trailing_separator(folder_of(found));
    return "none";
}

int module_in_use() {
    std::string found;
    if (!find_install_file("koravix.arx", found)) return 0;
    // file_replaceable is also false for a file without write permission, so 1 does not prove that
    // the module is loaded.
    return file_replaceable(found) ? 0 : 1;
}

std::string working_directory(const std::string& argument) {
    const auto& s = install_state();
    // All three conditions must hold. In install mode, before a copy, or with no previous
    // directory recorded, the argument is used: "c:\kora\" becomes "C:\KORA".
    if (s.install_mode == 0 && s.copy_called && !s.previous_install_dir.empty()) return s.previous_install_dir;
    return join_install_path(argument, "");
}

}  // namespace kvi
