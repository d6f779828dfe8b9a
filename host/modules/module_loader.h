// Applications the host runs: modules (shared libraries with an entry point,
// loaded with arxload) and external programs (child processes on the link
// pipe, started with xload), and the functions they register with ads_defun.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Each answers RTNORM, or RTERROR with a reason in *message.
int load_module(std::string_view path, std::string* message);
int unload_module(std::string_view name, std::string* message);
int start_external_program(std::string_view path, std::string* message);
int stop_external_program(std::string_view name, std::string* message);

// How long one call to an external program may take (its own calls that wait
// for the user excepted): after it the program is ended and the call fails.
// Default 10 s; kvhost --link-timeout sets it.
void set_link_time_limit(std::chrono::milliseconds limit);
std::chrono::milliseconds link_time_limit();

// Paths of the loaded applications, in load order.
std::vector<std::string> loaded_applications();

// Drawing changes: every module gets unload-drawing / load-drawing.
void notify_drawing_unloaded();
void notify_drawing_loaded();
// Unloads everything (the end of the session), newest first.
void unload_all_applications();

// Loads the modules registered for loading at start-up.
void load_startup_applications();
// Loads the module registered for a command on demand; true when a module
// was loaded for it.
bool demand_load_for_command(std::string_view command);

// The argument list of a running function call belongs to the host, which
// releases it after the call. ads_relrb should leave such a list alone and
// count the attempt (note_host_owned_release), so that a module's release
// of it is harmless rather than a double release.
bool is_host_owned_list(const void* list);
void note_host_owned_release();
int host_owned_release_count();

// What the host recorded: "unlock <path>" for each acrxUnlockApplication.
const std::vector<std::string>& module_log();

}  // namespace host
