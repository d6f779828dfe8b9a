// The installed-file list dir.txt, the copy of the listed files with its
// progress line, the removal of an earlier installation, and the small
// directory functions of the installation script.
#pragma once

#include "installer/common/install_state.h"

#include <string>
#include <vector>

namespace kvi {

inline constexpr int kMaxListEntries = 249;
inline constexpr int kMaxListName = 100;

struct FileList {
    std::vector<FileEntry> entries;  // at most kMaxListEntries
    bool found = false;
    std::string refused_name;  // the first name that may not be joined to a directory
};

// Reads a list; sizes of 1 are measured in the list's directory while the
// measure flag is set.
FileList read_file_list(const std::string& list_path, bool measure);
long list_total_bytes(const FileList& list);

// KORA:PATHSZ: the listed megabytes of "<source>\dir.txt".
double listed_megabytes(const std::string& source);
// KORA:MKDIR: 0 exists and writable, 1 created, -1 failed.
int make_dir(const std::string& dir);
// KORA:PATHIS: 0 when a file can be created in the directory, else 1.
int probe_writable_dir(const std::string& dir);

// KORA:CPPATH: 1 installed, -9 aborted, -4 a name of a list was refused;
// remove mode: 99 every listed file removed, -5 files left or the list not
// trusted (named on the command line), 0 no installation found.
int copy_path(const std::string& mode, const std::string& source, const std::string& destination);

// Copies the files of the source's list to the destination and writes the
// destination's list, ended by the line that marks it as this installer's:
// 0, or -9 when a write failed. Nothing is written through a link in the
// destination.
int copy_listed_files(const std::string& source, const std::string& destination);
// Removes what the installer put into a directory, by the dir.txt this
// installer wrote there for it: refused (nothing removed) when there is no
// such list or a name in it is refused; complete when every listed file is
// gone; otherwise what is left is named.
enum class Removal { refused, files_left, complete };
Removal remove_installed_files(const std::string& dir);

}  // namespace kvi
