// Where things are: the directory of an earlier installation (registry,
// KORAPATH.DAT, the dialog file), AutoCAD's own directory, the one-line file
// KORAPATH.DAT, the proposed install directory and the in-use test of the
// module file.
#pragma once

#include <string>

namespace kvi {

// The directory of an earlier installation; false when none is found.
bool find_install_dir(std::string& dir);
// AutoCAD's search for a name, else the search of the install directory.
bool find_install_file(const std::string& name, std::string& path);
// AutoCAD's directory with its trailing backslash, found once and kept.
bool find_acad_dir(std::string& dir);

// KORAPATH.DAT in AutoCAD's directory: its whole first line.
bool read_install_path_file(std::string& dir);
int write_install_path_file(const std::string& dir);
bool remove_install_path_file();

// The directory the script is offered: that of the dialog file when AutoCAD
// finds it, else KORAVIX on the drive of acad.exe.
std::string proposed_install_dir();
// The directory of koravix.dcl without its trailing backslash, or "none".
std::string dialog_file_dir();
// 1 when koravix.arx is found and cannot be opened for writing.
int module_in_use();

// The directory a start-up edit works with: the argument (upper case, no
// trailing backslash), or in remove mode after a copy the previous install
// directory found by it.
std::string working_directory(const std::string& argument);

}  // namespace kvi
