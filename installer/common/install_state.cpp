// The installer's shared state, release and platform, trace and arguments.
#include "installer/common/install_state.h"

#include "installer/common/install_locations.h"
#include "installer/common/install_text.h"

#include "host_files.h"

#include <cstdlib>

namespace kvi {

namespace {

// Keeps one state record and one registration service for the whole process, each a local static
// built on first use. Release and platform are read from host variables on every call, while the
// trace gathers its text in the state record and rewrites kora.err from it. The registration calls
// go through replaceable function pointers with fixed answers when none is set.
RegistrationService& registration() {
    static RegistrationService service;
    return service;
}

std::string string_var(const char* name) {
    resbuf rb{};
    if (ads_getvar(name, &rb) != RTNORM || rb.restype != RTSTR || rb.resval.rstring == nullptr) return {};
    std::string text = rb.resval.rstring;
    // The host allocates the string for the caller, so it is copied first and then freed here.
    std::free(rb.resval.rstring);
    return text;
}

}  // namespace

InstallState& install_state() {
    static InstallState state;
    return state;
}

// Assigns over the record, so references to it stay valid. The cached AutoCAD directory and the
// trace text go too, and the next traced line reads kora.err again.
void reset_install_state() { install_state() = InstallState{}; }

int read_platform_code() {
    const std::string platform = string_var("PLATFORM");
    struct Known {
        const char* word;
        int code;
    };
    // The first match wins, so plain "Windows" must stay behind the two longer names that contain
    // it.
    static const Known kKnown[] = {
        {"DOS", 2}, {"Windows NT", 4}, {"Windows Version 4", 95}, {"Windows", 3}, {"Silicon Graphics", 1}};
    for (const auto& k : kKnown) {
        if (platform.find(k.word) != std::string::npos) return k.code;
    }
    return 0;
}

int acad_release() {
    read_platform_code();
    const std::string version = string_var("ACADVER");
    for (int release : {12, 13, 14}) {
        // Looks for the number anywhere in the text, so "14.01" gives 14.
        if (find_text_nocase(version, std::to_string(release)) >= 0) return release;
    }
    return 0;
}

bool tracing_on() {
    char found[512];
    // Searched anew on each call, so tracing follows the presence of the file without a restart.
    return ads_findfile("korawait.dat", found) == RTNORM;
}

void trace_line(const std::string& text) {
    if (!tracing_on()) return;
    auto& s = install_state();
    if (!s.trace_text) {
        std::string dir;
        // This and the returns below leave trace_text unset, so the current line is lost and the
        // next one tries the setup again.
        if (!find_acad_dir(dir)) return;
        // The trace goes on from what the file holds; it is replaced whole
        // after each line and never written through a link.
        s.trace_path = dir + "kora.err";
        if (is_link(s.trace_path)) return;
        std::string earlier;
        if (file_exists(s.trace_path) && !read_whole_file(s.trace_path, earlier)) return;
        s.trace_text = earlier + "File reopened -------------\n";
    }
    *s.trace_text += text + "\n";
    // A trace that cannot be written is dropped quietly, as it always was.
    host_write_file(s.trace_path.c_str(), s.trace_text->data(), static_cast<long>(s.trace_text->size()), nullptr, 0);
}

void trace_pause(const std::string& text) {
    if (!tracing_on()) return;
    trace_line(text);
    char answer[133];
    // The answer is thrown away; the prompt only holds the installer until the user replies.
    ads_getstring(0, text.c_str(), answer);
}

std::optional<std::string> string_arg(int n) {
    const resbuf* rb = ads_getargs();
    for (int i = 0; i < n && rb != nullptr; ++i) rb = rb->rbnext;
    // A list that is too short, an argument of another type and a null string all give nullopt,
    // while an empty string is a value.
    if (rb == nullptr || rb->restype != RTSTR || rb->resval.rstring == nullptr) return std::nullopt;
    return std::string(rb->resval.rstring);
}

void set_registration_service(RegistrationService service) { registration() = service; }

int register_demand_load(const std::string& install_dir) {
    // The fallback 2 turns into the 42 that kora_acadpath answers for release 14.
    return registration().register_demand_load ? registration().register_demand_load(install_dir) : 2;
}

int read_registered_install_dir(std::string& dir) {
    return registration().read_registered_install_dir ? registration().read_registered_install_dir(dir) : 0;
}

}  // namespace kvi
