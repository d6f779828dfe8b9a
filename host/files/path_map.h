// The host side of the Windows-style path layer: where the root is, how a
// drive letter maps to a folder, and the translation of a module's path
// (C:\KORA\kvset.dat) to the real file and back.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The folder that holds the drives (one subfolder per letter) and the
// registry. The program gives it at start (--root, default
// ~/.local/share/koravista). Until one is given, the first use asks the
// missing-root handler, which by default answers default_root(); an empty
// path forgets the root given.
void set_root(const std::filesystem::path& root);
const std::filesystem::path& root();
std::filesystem::path default_root();
// Whether a root was given (set_root, or the handler's answer).
bool root_given();
// What answers the root when none was given; an empty function restores the
// default. An embedding that must never fall back on the user's home folder
// (the test programs) installs one that fails. Answers the handler it
// replaces.
using MissingRootHandler = std::function<std::filesystem::path()>;
MissingRootHandler set_missing_root_handler(MissingRootHandler handler);

// A drive letter served by another real folder (the folder of a drawing that
// lies outside the root). An empty folder removes the mount.
void mount_drive(char letter, const std::filesystem::path& folder);

// The current directory for relative paths, in Windows form ("C:\").
void set_current_directory(std::string_view windows_dir);
const std::string& current_directory();

// Maps a Windows-style path to the real path: existing components are found
// case-insensitively (an exact match wins), missing ones keep the case given.
// nullopt for a path that cannot name a file (a ':' after the drive, an empty
// path). ".." stops at the drive's top.
std::optional<std::filesystem::path> map_path(std::string_view windows_path);

// The Windows form ("C:\KORA\kvset.dat") of a real path that lies on a drive,
// or nullopt.
std::optional<std::string> windows_path_of(const std::filesystem::path& real);

// Makes the folder of a drive exist (a drive is always there on Windows).
bool ensure_drive_folder(const std::filesystem::path& real);
// Makes the folders a root promises when the host starts on it: drive C:,
// which always exists. False when it cannot be made.
bool make_root_drives();

// The folders ads_findfile searches after the drawing's folder, in Windows
// form; ACADPREFIX is searched after these.
void set_drawing_directory(std::string_view windows_dir);
const std::string& drawing_directory();

// Makes a drawing's folder the one ads_findfile searches first and answers
// its Windows form with a trailing backslash (what DWGPREFIX holds). A folder
// outside every drive is served as drive Z:.
std::string serve_drawing_folder(const std::filesystem::path& folder);
// The real folder of the drawing (empty for a drawing without a name).
const std::filesystem::path& drawing_folder();
void set_support_path(std::vector<std::string> windows_dirs);
const std::vector<std::string>& support_path();

// The one rule for a file name a person types (SAVEAS, OPEN, MSLIDE, SVGOUT,
// SLIDESVG, load, findfile, arxload, xload): surrounding quotes go; a
// Windows-style name (a drive letter or a backslash) maps under the root, a
// relative one from the drawing's folder; a native absolute path is taken as
// it is, a native relative one is relative to the drawing's folder (the
// working folder for a drawing without a name). `default_ext` (".dxf") is
// added to a name without an extension. Drive C: always exists. nullopt for
// a name that cannot name a file.
std::optional<std::filesystem::path> resolve_user_path(std::string_view typed, std::string_view default_ext = {});

// Whether the last component of a name (after a backslash or a slash) has an extension.
bool name_has_extension(std::string_view name);

// Finds a file a person or a module names: a bare name is searched in the
// drawing's folder, then the support folders (the configured ones, then
// ACADPREFIX); a name with a folder is only checked where resolve_user_path
// points. The real path of a regular file, or nullopt.
std::optional<std::filesystem::path> find_file(std::string_view name, std::string_view default_ext = {});
// Where find_file looks for a name (without a default extension), for a
// message that says so: the file a name with a folder points at, or the
// folders searched for a bare name (the drawing's first), as real paths.
struct FileSearch {
    bool bare = false;  // a name without a folder: `places` are folders
    // For a relative name with a folder, what it was taken from: "the
    // drawing's folder" or "the working folder"; empty otherwise.
    std::string relative_to;
    std::vector<std::filesystem::path> places;  // absolute
};
FileSearch file_search_places(std::string_view name);
// As find_file for a bare name, but in the support folders only: where code
// that runs by itself (the start-up file) may come from.
std::optional<std::filesystem::path> find_support_file(std::string_view name);
// The form ads_findfile answers: the Windows form for a file on a drive,
// else the native path.
std::string findfile_form(const std::filesystem::path& real);

// Files the host holds (loaded modules): they cannot be written, removed or
// renamed while held.
void hold_file(const std::filesystem::path& real);
void release_file(const std::filesystem::path& real);
bool file_held(const std::filesystem::path& real);

}  // namespace host
