// Internal state of the application loader shared by its source files:
// the loaded applications, the registered functions and the call frames.
#pragma once

#include "ads_functions.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class AppKind { Module, External };

struct Application {
    AppKind kind = AppKind::Module;
    std::string path;  // as given to arxload / xload
    std::filesystem::path real;
    void* handle = nullptr;  // dlopen handle
    ModuleEntryPoint entry = nullptr;
    bool unlocked = false;
    // External programs: the child and its two pipe ends.
    int pid = -1;
    int to_child = -1;
    int from_child = -1;
    std::string unread;  // bytes read from the program past the last line
    // Modules: the file's identity, so that a link or a copy of a loaded
    // module is known as the same module.
    std::uintmax_t device = 0, inode = 0, size = 0;
    std::size_t content_hash = 0;
};

struct Function {
    Application* owner = nullptr;
    short code = 0;
};

struct CallFrame {
    int code = 0;
    const resbuf* args = nullptr;
    resbuf* result = nullptr;
    bool failed = false;
};

struct AppState {
    std::vector<std::unique_ptr<Application>> list;
    std::map<std::string, Function> functions;  // by upper-case name
    Application* current = nullptr;             // whose entry point runs
    std::vector<CallFrame*> frames;
    std::vector<std::string> log;
    int owned_releases = 0;
};

AppState& apps();
Application* find_application(std::string_view name);
// The real file an application path names: a Windows-style path or a name
// found on the search path, else a path of this system.
std::optional<std::filesystem::path> application_file(std::string_view path);
// The refusal for an application file that was not found: the name as
// given, then where it was looked for.
std::string not_found_message(std::string_view path);
int send_message(Application& app, int message);
void forget_functions_of(const Application& app);
// Calls a registered function; *result is the caller's (ads_relrb).
int call_registered(const std::string& name, const resbuf* args, resbuf** result);
int call_external(Application& app, int code, const resbuf* args, resbuf** result);

}  // namespace host

namespace host {
// Makes a function callable from LISP (and the command line for "C:" names).
void register_function(Application& app, std::string_view name, short code);
bool unregister_function(const Application& app, std::string_view name);
}  // namespace host
