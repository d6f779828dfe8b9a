// The installer's shared state (one record for the life of the module or
// program), the release and platform it runs on, the trace to kora.err, the
// arguments of a LISP call, and the registration service that only the
// module build provides.
#pragma once

#include "ads.h"

#include <optional>
#include <string>

namespace kvi {

struct FileEntry {
    std::string name;
    long listed_size = 0;
    long copied_size = 0;
    bool directory = false;
};

struct InstallState {
    int install_mode = 0;  // 1 install, 0 remove
    bool copy_called = false;
    std::string previous_install_dir;
    bool verbose = false;
    bool abort = false;
    bool measure = true;
    std::string list_path;  // the dir.txt of the last PATHSZ or CPPATH
    int files_not_removed = 0;
    std::string acad_dir;  // cached, with its trailing backslash
    // The trace kora.err as written so far (its earlier content first), or
    // nullopt until the first traced line; written whole after each line.
    std::optional<std::string> trace_text;
    std::string trace_path;
};

InstallState& install_state();
void reset_install_state();

// 12, 13 or 14 from ACADVER, else 0.
int acad_release();
// PLATFORM: 2 DOS, 4 Windows NT, 95 Windows 95, 3 Windows, 1 Silicon Graphics, else 0.
int read_platform_code();

// Tracing to kora.err in AutoCAD's directory, on while korawait.dat is found.
bool tracing_on();
void trace_line(const std::string& text);
void trace_pause(const std::string& text);

// The n-th argument (from 0) of the running call when it is a string.
std::optional<std::string> string_arg(int n);

// Registration for loading on demand. The external program has none: the
// defaults answer as the Parts give for it.
struct RegistrationService {
    int (*register_demand_load)(const std::string& install_dir) = nullptr;  // default: 2
    int (*read_registered_install_dir)(std::string& dir) = nullptr;         // default: 0
};
void set_registration_service(RegistrationService service);
int register_demand_load(const std::string& install_dir);
int read_registered_install_dir(std::string& dir);

}  // namespace kvi
