// Loading modules with dlopen and dispatching the functions they register.
// A function call sets up a call frame (function code, arguments owned by
// the host, the result being built) that ads_getfuncode, ads_getargs and the
// ads_ret* calls work on; frames nest when a function calls ads_invoke.
#include "host/modules/module_loader.h"

#include "host/api/release_guard.h"
#include "host/modules/applications.h"
#include "host/modules/content_hash.h"

#include "ads.h"
#include "host/console/console.h"
#include "host/console/transcript.h"
#include "host/files/path_map.h"
#include "host/lisp/lisp.h"
#include "host/registry/registry_store.h"
#include "host/text/names.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

namespace host {
namespace fs = std::filesystem;

namespace {

// An application is named by its path as loaded, its file name or the file
// name without extension, in any case; a Windows-style path (C:\DIR\NAME.ARX)
// has its file name after the last backslash.
bool same_application(const Application& app, std::string_view name) {
    std::string n = upper(name);
    const std::string path = upper(app.path);
    const std::string file = path.substr(path.find_last_of("\\/") + 1);
    return path == n || file == n || fs::path(file).stem().string() == n || upper(app.real.string()) == n;
}

// The identity of a module's file: device and inode (a link names the same
// file, and the dynamic loader would hand out the loaded copy again) and its
// content (a copy is another file, which the loader would load a second time
// beside the first: two instances of one module).
bool read_identity(const fs::path& file, Application& out) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return false;
    out.device = st.st_dev;
    out.inode = st.st_ino;
    out.size = static_cast<std::uintmax_t>(st.st_size);
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    // Read in pieces: a module of tens of megabytes (one built with
    // debugging information) is never held whole.
    ContentHash hash;
    std::vector<char> piece(1 << 16);
    while (in) {
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        hash.add(std::span<const char>(piece.data(), static_cast<std::size_t>(in.gcount())));
    }
    if (in.bad()) return false;
    out.content_hash = static_cast<std::size_t>(hash.value());
    return true;
}

// A module that ends the process from its entry point (exit() while it
// initialises) would leave kvhost's caller with a success status and the
// drawing unsaved: the exit is turned into a failure.
int& module_depth() {
    static int depth = 0;
    return depth;
}

void exit_inside_module() {
    if (module_depth() == 0) return;
    std::fflush(nullptr);
    std::fputs("kvhost: a module ended the program\n", stderr);
    std::_Exit(70);
}

// Counts a call into a module for as long as it lasts, however it ends (a
// module may throw through its entry point).
class InsideModule {
public:
    InsideModule() { ++module_depth(); }
    ~InsideModule() { --module_depth(); }
    InsideModule(const InsideModule&) = delete;
    InsideModule& operator=(const InsideModule&) = delete;
};

int enter_module(Application& app, int message) {
    static const bool guarded = (std::atexit(exit_inside_module), true);
    (void)guarded;
    const InsideModule inside;
    return app.entry(message, &app);
}

bool same_file(const Application& a, const Application& b) {
    if (a.device == b.device && a.inode == b.inode) return true;
    return a.size == b.size && a.content_hash == b.content_hash;
}

}  // namespace

AppState& apps() {
    static AppState s;
    return s;
}

namespace {

std::string after_last_separator(const std::string& path) { return path.substr(path.find_last_of("\\/") + 1); }

std::string first_line_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    const auto first = line.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : line.substr(first);
}

// A module named without a folder ("koravix") that the search path does not
// find is looked for where its installation put it, by the rules the module
// follows for its own folder: the module file registered for loading on
// demand, the folder KORAPATH.DAT names beside the host's program, and the
// folder of the module's dialog file (NAME.dcl) in the support folders.
std::optional<fs::path> installed_module_file(std::string_view name) {
    const std::string given(name);
    if (given.empty() || given.find_first_of("\\/:") != std::string::npos) return std::nullopt;
    const std::string stem = upper(fs::path(given).stem().string());
    const std::string file = fs::path(given).has_extension() ? given : given + ".ARX";
    for (const auto& reg : demand_load_apps()) {
        if (upper(fs::path(after_last_separator(reg.module)).stem().string()) != stem) continue;
        if (auto found = find_file(reg.module)) return found;
    }
    if (auto program = host::find_support_file("acad.exe")) {
        const fs::path korapath = program->parent_path() / "KORAPATH.DAT";
        if (auto listed = find_file(findfile_form(korapath))) {
            const std::string folder = first_line_of(*listed);
            if (!folder.empty()) {
                if (auto found = find_file(folder + "\\" + file)) return found;
            }
        }
    }
    // Never a drawing's folder: its files do not decide which code runs.
    if (auto dialog = host::find_support_file(fs::path(given).stem().string() + ".dcl")) {
        if (auto found = find_file(findfile_form(dialog->parent_path() / file))) return found;
    }
    return std::nullopt;
}

}  // namespace

std::optional<fs::path> application_file(std::string_view path) {
    if (auto found = find_file(path)) return found;
    return installed_module_file(path);
}

std::string not_found_message(std::string_view path) {
    std::string out = "\"" + std::string(path) + "\" not found";
    const FileSearch search = file_search_places(path);
    if (search.places.empty()) return out;
    if (!search.bare) {
        out += " at " + search.places.front().string();
        if (!search.relative_to.empty()) out += " (a relative name is taken from " + search.relative_to + ")";
        return out;
    }
    out += " in ";
    for (std::size_t i = 0; i < search.places.size(); ++i) {
        if (i > 0) out += ", ";
        out += search.places[i].string();
    }
    return out + " or where an installation put it";
}

Application* find_application(std::string_view name) {
    for (auto& a : apps().list) {
        if (same_application(*a, name)) return a.get();
    }
    return nullptr;
}

namespace {

// Makes an application the current one for as long as it lasts.
class CurrentApplication {
public:
    explicit CurrentApplication(Application& app) : saved_(apps().current) { apps().current = &app; }
    ~CurrentApplication() { apps().current = saved_; }
    CurrentApplication(const CurrentApplication&) = delete;
    CurrentApplication& operator=(const CurrentApplication&) = delete;

private:
    Application* saved_;
};

// Puts a call frame on the stack of frames for as long as it lasts.
class OpenFrame {
public:
    explicit OpenFrame(CallFrame& frame) { apps().frames.push_back(&frame); }
    ~OpenFrame() { apps().frames.pop_back(); }
    OpenFrame(const OpenFrame&) = delete;
    OpenFrame& operator=(const OpenFrame&) = delete;
};

}  // namespace

int send_message(Application& app, int message) {
    const CurrentApplication current(app);
    return enter_module(app, message);
}

void forget_functions_of(const Application& app) {
    auto& fns = apps().functions;
    for (auto it = fns.begin(); it != fns.end();) {
        if (it->second.owner == &app) {
            lisp_undefine_external(it->first);
            it = fns.erase(it);
        } else {
            ++it;
        }
    }
}

int call_registered(const std::string& name, const resbuf* args, resbuf** result) {
    auto it = apps().functions.find(upper(name));
    if (it == apps().functions.end()) return RTERROR;
    Function fn = it->second;
    if (fn.owner->kind == AppKind::External) return call_external(*fn.owner, fn.code, args, result);
    CallFrame frame;
    frame.code = fn.code;
    frame.args = args;
    {
        const OpenFrame open(frame);
        const CurrentApplication current(*fn.owner);
        enter_module(*fn.owner, kInvkSubrMsg);
    }
    if (frame.failed) {
        ads_relrb(frame.result);
        return RTREJ;  // reported by ads_fail
    }
    *result = frame.result;
    return RTNORM;
}

namespace {

// Initialisation answers 0 when the module accepts to run; one that throws
// refuses.
bool accepts_to_run(Application& app) {
    try {
        return send_message(app, kInitAppMsg) == 0;
    } catch (...) {
        return false;
    }
}

}  // namespace

int load_module(std::string_view path, std::string* message) {
    auto file = application_file(path);
    if (!file) {
        *message = not_found_message(path);
        return RTERROR;
    }
    Application identity;
    if (!read_identity(*file, identity)) {
        *message = "cannot read \"" + std::string(path) + "\"";
        return RTERROR;
    }
    for (const auto& a : apps().list) {
        if (a->kind == AppKind::Module && same_file(*a, identity)) {
            *message = std::string(path) + " is already loaded";
            return RTERROR;
        }
    }
    void* handle = ::dlopen(file->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* err = ::dlerror();
        *message = err != nullptr ? err : "cannot load";
        return RTERROR;
    }
    auto entry = reinterpret_cast<ModuleEntryPoint>(::dlsym(handle, "acrxEntryPoint"));
    if (entry == nullptr) {
        ::dlclose(handle);
        *message = std::string(path) + " has no entry point acrxEntryPoint";
        return RTERROR;
    }
    auto app = std::make_unique<Application>();
    app->kind = AppKind::Module;
    app->path = std::string(path);
    app->real = *file;
    app->handle = handle;
    app->entry = entry;
    app->device = identity.device;
    app->inode = identity.inode;
    app->size = identity.size;
    app->content_hash = identity.content_hash;
    Application& a = *app;
    apps().list.push_back(std::move(app));
    hold_file(a.real);
    if (!accepts_to_run(a)) {
        forget_functions_of(a);
        release_file(a.real);
        ::dlclose(handle);
        apps().list.pop_back();
        *message = std::string(path) + " refused to initialise";
        return RTERROR;
    }
    send_message(a, kLoadDwgMsg);
    return RTNORM;
}

int unload_module(std::string_view name, std::string* message) {
    Application* app = find_application(name);
    if (app == nullptr || app->kind != AppKind::Module) {
        *message = std::string(name) + " is not loaded";
        return RTERROR;
    }
    // A module that never unlocked itself stays, as with the host's linker.
    if (!app->unlocked) {
        *message = std::string(name) + " is locked and cannot be unloaded";
        return RTERROR;
    }
    send_message(*app, kUnloadDwgMsg);
    send_message(*app, kUnloadAppMsg);
    forget_functions_of(*app);
    release_file(app->real);
    ::dlclose(app->handle);
    auto& list = apps().list;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == app; }), list.end());
    return RTNORM;
}

std::vector<std::string> loaded_applications() {
    std::vector<std::string> out;
    for (const auto& a : apps().list) out.push_back(a->path);
    return out;
}

void notify_drawing_unloaded() {
    for (const auto& a : apps().list) {
        if (a->kind == AppKind::Module) send_message(*a, kUnloadDwgMsg);
    }
}

void notify_drawing_loaded() {
    for (const auto& a : apps().list) {
        if (a->kind == AppKind::Module) send_message(*a, kLoadDwgMsg);
    }
}

void unload_all_applications() {
    auto& list = apps().list;
    while (!list.empty()) {
        Application* app = list.back().get();
        std::string msg;
        if (app->kind == AppKind::External) {
            stop_external_program(app->path, &msg);
        } else {
            // At the end of the session every module goes, locked or not.
            app->unlocked = true;
            unload_module(app->path, &msg);
        }
        if (!list.empty() && list.back().get() == app) list.pop_back();
    }
}

void load_startup_applications() {
    for (const auto& reg : demand_load_apps()) {
        if ((reg.load_reasons & kLoadOnStartup) == 0 || reg.module.empty()) continue;
        std::string msg;
        if (find_application(reg.module) == nullptr && load_module(reg.module, &msg) != RTNORM) {
            console_write("Cannot load " + reg.module + ": " + msg + "\n");
        }
    }
}

bool demand_load_for_command(std::string_view command) {
    std::string cmd = upper(command);
    for (const auto& reg : demand_load_apps()) {
        if ((reg.load_reasons & kLoadOnCommand) == 0 || reg.module.empty()) continue;
        bool listed = std::any_of(reg.commands.begin(), reg.commands.end(),
                                  [&](const std::string& c) { return upper(c) == cmd; });
        if (!listed || find_application(reg.module) != nullptr) continue;
        std::string msg;
        if (load_module(reg.module, &msg) == RTNORM) return true;
        console_write("Cannot load " + reg.module + ": " + msg + "\n");
    }
    return false;
}

const std::vector<std::string>& module_log() { return apps().log; }

bool is_host_owned_list(const void* list) {
    if (list == nullptr) return false;
    for (const CallFrame* f : apps().frames) {
        if (f->args == list) return true;
    }
    return false;
}

void note_host_owned_release() { ++apps().owned_releases; }
int host_owned_release_count() { return apps().owned_releases; }

namespace {

bool guard_call_arguments(const resbuf* list) {
    if (!is_host_owned_list(list)) return false;
    note_host_owned_release();
    return true;
}

// Installed when the host library is loaded, before any module can call.
const bool kGuardInstalled = (set_release_guard(guard_call_arguments), true);

}  // namespace

}  // namespace host
