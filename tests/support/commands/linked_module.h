// The command layer, statically linked into a test, registered with the
// in-process host as a module is: its entry point defines the command rows
// at load, removes them at unload and dispatches every call; the object
// takes the module off the host's list again.
#pragma once

#include <algorithm>
#include <filesystem>
#include <memory>

#include "ads.h"
#include "commands/module/command_table.h"
#include "commands/module/dispatcher.h"
#include "commands/module_setup.h"
#include "foundation/runtime/host_release.h"
#include "host/app/kvhost_app.h"
#include "host/modules/applications.h"
#include "tests/support/foundation/module_home.h"
#include "tests/support/host/lisp_session.h"

namespace kvtest {

// A fresh in-process host session with the module's home folder under the
// root, the diagnostic access word written and the module's state and
// services as at load. False when the access file could not be written.
inline bool start_module_session(const std::filesystem::path& root) {
    start_lisp_session();
    install_module_home(root);
    if (!write_host_file("C:\\KORA\\kvaccess.dat", "tester devel\n")) return false;
    kv::reset_module_state();
    kv::initialise_module_services();
    kv::reset_host_release();
    return true;
}

class LinkedModule {
public:
    LinkedModule() {
        auto app = std::make_unique<host::Application>();
        app->path = "test-module";
        app->entry = entry;
        app_ = app.get();
        host::apps().list.push_back(std::move(app));
        host::send_message(*app_, kLoadDwgMsg);
    }
    ~LinkedModule() {
        host::forget_functions_of(*app_);
        auto& list = host::apps().list;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& a) { return a.get() == app_; }),
                   list.end());
    }
    LinkedModule(const LinkedModule&) = delete;
    LinkedModule& operator=(const LinkedModule&) = delete;

    host::Application& app() const { return *app_; }

private:
    static int entry(int message, void*) {
        if (message == kLoadDwgMsg) kv::register_commands();
        if (message == kUnloadAppMsg) kv::unregister_commands();
        if (message == kInvkSubrMsg) kv::dispatch_command();
        return 0;
    }

    host::Application* app_ = nullptr;
};

}  // namespace kvtest
