// External programs: started as a child process (no shell; the path is run
// as given) and served over the link pipe while a request is open. Only
// programs a person loads with (xload ...) are started.
#include "host/modules/applications.h"
#include "host/modules/link_protocol.h"
#include "host/modules/module_loader.h"

#include "ads.h"
#include "host/commands/command_line.h"
#include "host/console/console.h"
#include "host/console/line_input.h"
#include "host/files/path_map.h"
#include "host/lisp/lisp.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {
namespace fs = std::filesystem;

namespace {

std::string status_field(int status) { return std::to_string(status); }

void close_link(Application& app) {
    if (app.to_child >= 0) ::close(app.to_child);
    if (app.from_child >= 0) ::close(app.from_child);
    app.to_child = app.from_child = -1;
    if (app.pid > 0) {
        int status = 0;
        // Give the program a moment to end by itself, then stop it.
        for (int i = 0; i < 50; ++i) {
            if (::waitpid(app.pid, &status, WNOHANG) == app.pid) {
                app.pid = -1;
                return;
            }
            ::usleep(10000);
        }
        ::kill(app.pid, SIGKILL);
        ::waitpid(app.pid, &status, 0);
        app.pid = -1;
    }
}

void remove_application(Application* app) {
    forget_functions_of(*app);
    close_link(*app);
    auto& list = apps().list;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == app; }), list.end());
}

// Answers one call the program makes while it serves a request.
std::vector<std::string> serve_call(Application& app, const std::vector<std::string>& f) {
    const std::string& verb = f[0];
    if (verb == "DEFUN" && f.size() == 3) {
        register_function(app, f[1], static_cast<short>(std::atoi(f[2].c_str())));
        return {"OK", status_field(RTNORM)};
    }
    if (verb == "UNDEF" && f.size() == 3) {
        return {"OK", status_field(unregister_function(app, f[1]) ? RTNORM : RTERROR)};
    }
    if (verb == "PRINT" && f.size() == 2) {
        console_write(f[1]);
        return {"OK", status_field(RTNORM)};
    }
    if (verb == "GETVAR" && f.size() == 2) {
        resbuf rb{};
        int st = ads_getvar(f[1].c_str(), &rb);
        std::vector<std::string> out{"OK", status_field(st)};
        if (st == RTNORM) {
            rb.rbnext = nullptr;
            auto v = link::encode_values(&rb);
            out.insert(out.end(), v.begin(), v.end());
            if (rb.restype == RTSTR) std::free(rb.resval.rstring);
        }
        return out;
    }
    if (verb == "SETVAR" && f.size() == 3) {
        auto v = link::decode_values(f, 2);
        if (!v || *v == nullptr) return {"OK", status_field(RTERROR)};
        int st = ads_setvar(f[1].c_str(), *v);
        ads_relrb(*v);
        return {"OK", status_field(st)};
    }
    if (verb == "FINDFILE" && f.size() == 2) {
        char found[512];
        int st = ads_findfile(f[1].c_str(), found);
        if (st != RTNORM) return {"OK", status_field(st)};
        return {"OK", status_field(st), "s:" + std::string(found)};
    }
    if (verb == "COMMAND") {
        auto v = link::decode_values(f, 1);
        if (!v) return {"OK", status_field(RTERROR)};
        int st = ads_cmd(*v);
        ads_relrb(*v);
        return {"OK", status_field(st)};
    }
    if (verb == "PATH" && f.size() == 3) {
        // Where a Windows-style path lies on this system, and whether the
        // host holds the file: the program then works on the file itself.
        auto real = map_path(f[1]);
        if (!real) return {"OK", status_field(RTERROR)};
        if (f[2] == "w") ensure_drive_folder(*real);
        return {"OK", status_field(RTNORM), "s:" + real->string(), file_held(*real) ? "1" : "0"};
    }
    if (verb == "HOLD" && f.size() == 3) {
        auto real = map_path(f[1]);
        if (!real) return {"OK", status_field(RTERROR)};
        if (f[2] == "1")
            hold_file(*real);
        else
            release_file(*real);
        return {"OK", status_field(RTNORM)};
    }
    if (verb == "GETSTRING" && f.size() == 3) {
        char buf[133];
        int st = ads_getstring(std::atoi(f[1].c_str()), f[2].c_str(), buf);
        if (st != RTNORM) return {"OK", status_field(st)};
        return {"OK", status_field(st), "s:" + std::string(buf)};
    }
    return {"OK", status_field(RTERROR)};
}

// How a wait for the program ended.
enum class End { Answered, Lost, TimedOut, Cancelled };

using Clock = std::chrono::steady_clock;

// How long to wait in one poll before a user break is looked for again: the
// time left, at most a twentieth of a second; 0 when the deadline passed.
int poll_slice(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 50));
}

// The next line from the program, waiting until the deadline at most. A
// user break (Esc, Ctrl-C) is looked for while the program keeps us waiting.
End read_program_line(Application& app, Clock::time_point deadline, std::string& line) {
    while (true) {
        if (auto nl = app.unread.find('\n'); nl != std::string::npos) {
            line = app.unread.substr(0, nl);
            app.unread.erase(0, nl + 1);
            return End::Answered;
        }
        if (app.unread.size() > link::kMaxLine) return End::Lost;
        const int slice = poll_slice(deadline);
        if (slice == 0) return End::TimedOut;
        pollfd pfd{app.from_child, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, slice);
        if (ready < 0 && errno != EINTR) return End::Lost;
        if (ready <= 0) {
            if (console_take_user_break()) return End::Cancelled;
            continue;
        }
        char buf[4096];
        const ssize_t n = ::read(app.from_child, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return End::Lost;
        app.unread.append(buf, static_cast<std::size_t>(n));
    }
}

// Writes one line to the program within the deadline: a program that stops
// reading fills the pipe and must not block the host.
End write_program_line(Application& app, Clock::time_point deadline, const std::string& text) {
    const std::string data = text + "\n";
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(app.to_child, data.data() + done, data.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return End::Lost;
        const int slice = poll_slice(deadline);
        if (slice == 0) return End::TimedOut;
        pollfd pfd{app.to_child, POLLOUT, 0};
        if (::poll(&pfd, 1, slice) == 0 && console_take_user_break()) {
            return End::Cancelled;
        }
    }
    return End::Answered;
}

// Calls of the program that wait for the person at the keyboard: the time
// limit starts again after them.
bool waits_for_user(const std::string& verb) { return verb == "GETSTRING" || verb == "COMMAND"; }

// Sends a request and serves the program until its reply, within the time
// limit. A program that overruns it or is broken off is ended here.
struct Reply {
    End end = End::Answered;
    int code = RSERR;
    resbuf* result = nullptr;
    bool failed = false;
};

Reply request(Application& app, const std::vector<std::string>& fields) {
    Reply reply;
    Application* saved = apps().current;
    apps().current = &app;
    auto deadline = Clock::now() + link_time_limit();
    std::string line;
    reply.end = write_program_line(app, deadline, link::join(fields));
    while (reply.end == End::Answered && (reply.end = read_program_line(app, deadline, line)) == End::Answered) {
        auto f = link::split(line);
        if (f[0] == "REPLY" && f.size() >= 2) {
            reply.code = std::atoi(f[1].c_str());
            if (auto v = link::decode_values(f, 2)) {
                reply.result = *v;
            } else {
                console_write("; error: " + app.path + " answered a value that is not valid\n");
                reply.code = RSERR;
            }
            apps().current = saved;
            return reply;
        }
        if (f[0] == "FAIL") {
            console_write("; error: " + (f.size() > 1 ? f[1] : std::string()) + "\n");
            reply.failed = true;
            continue;
        }
        auto answer = link::join(serve_call(app, f));
        if (waits_for_user(f[0])) deadline = Clock::now() + link_time_limit();
        reply.end = write_program_line(app, deadline, answer);
    }
    apps().current = saved;
    ads_relrb(reply.result);
    reply.result = nullptr;
    if (reply.end == End::TimedOut || reply.end == End::Cancelled) {
        // It is ended at once: a program that ignores its requests would
        // not end by itself.
        if (app.pid > 0) ::kill(app.pid, SIGKILL);
        const double seconds = std::chrono::duration<double>(link_time_limit()).count();
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", seconds);
        console_write(reply.end == End::TimedOut ? app.path + " did not answer within " + limit + " s and was ended.\n"
                                                 : app.path + " was ended by a user break.\n");
    }
    return reply;
}

std::chrono::milliseconds& time_limit() {
    static std::chrono::milliseconds limit{10000};
    return limit;
}

}  // namespace

void set_link_time_limit(std::chrono::milliseconds limit) { time_limit() = limit; }
std::chrono::milliseconds link_time_limit() { return time_limit(); }

int start_external_program(std::string_view path, std::string* message) {
    auto file = application_file(path);
    if (!file) {
        *message = not_found_message(path);
        return RTERROR;
    }
    if (find_application(path) != nullptr) {
        *message = std::string(path) + " is already loaded";
        return RTERROR;
    }
    int down[2], up[2];
    if (::pipe2(down, O_CLOEXEC) != 0) {
        *message = "no pipe";
        return RTERROR;
    }
    if (::pipe2(up, O_CLOEXEC) != 0) {
        ::close(down[0]);
        ::close(down[1]);
        *message = "no pipe";
        return RTERROR;
    }
    // A program that dies must not take the host with it.
    std::signal(SIGPIPE, SIG_IGN);
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) {
        for (int fd : {down[0], down[1], up[0], up[1]}) ::close(fd);
        *message = "cannot start a process";
        return RTERROR;
    }
    if (pid == 0) {
        // The child keeps its two ends as 3 and 4 and learns them from the
        // environment.
        // Moved out of the way first: dup2 onto the same number would keep
        // the close-on-exec flag, and the two ends may sit on 3 and 4.
        int r = ::fcntl(down[0], F_DUPFD, 10);
        int w = ::fcntl(up[1], F_DUPFD, 10);
        if (r < 0 || w < 0 || ::dup2(r, 3) < 0 || ::dup2(w, 4) < 0) ::_exit(127);
        ::setenv("KV_LINK_FD", "3,4", 1);
        std::string prog = file->string();
        char* argv[] = {prog.data(), nullptr};
        ::execv(prog.c_str(), argv);
        ::_exit(127);
    }
    ::close(down[0]);
    ::close(up[1]);
    // Writes wait with a time limit rather than block (see write_program_line).
    ::fcntl(down[1], F_SETFL, ::fcntl(down[1], F_GETFL) | O_NONBLOCK);
    auto app = std::make_unique<Application>();
    app->kind = AppKind::External;
    app->path = std::string(path);
    app->real = *file;
    app->pid = pid;
    app->to_child = down[1];
    app->from_child = up[0];
    Application* a = app.get();
    apps().list.push_back(std::move(app));
    auto reply = request(*a, {"RQ", std::to_string(RQXLOAD)});
    ads_relrb(reply.result);
    if (reply.end != End::Answered || reply.code != RSRSLT) {
        remove_application(a);
        *message = std::string(path) + " did not load";
        return RTERROR;
    }
    return RTNORM;
}

int stop_external_program(std::string_view name, std::string* message) {
    Application* app = find_application(name);
    if (app == nullptr || app->kind != AppKind::External) {
        *message = std::string(name) + " is not loaded";
        return RTERROR;
    }
    auto reply = request(*app, {"RQ", std::to_string(RQXUNLD)});
    ads_relrb(reply.result);
    if (reply.end == End::Answered) {
        write_program_line(*app, Clock::now() + link_time_limit(), link::join({"RQ", std::to_string(RQQUIT)}));
    }
    remove_application(app);
    return RTNORM;
}

int call_external(Application& app, int code, const resbuf* args, resbuf** result) {
    std::vector<std::string> fields{"RQ", std::to_string(RQSUBR), std::to_string(code)};
    auto values = link::encode_values(args);
    fields.insert(fields.end(), values.begin(), values.end());
    auto reply = request(app, fields);
    if (reply.end != End::Answered) {
        if (reply.end == End::Lost) console_write("Link to " + app.path + " lost.\n");
        remove_application(&app);
        return reply.end == End::Cancelled ? RTCAN : RTERROR;
    }
    if (reply.failed || reply.code != RSRSLT) {
        ads_relrb(reply.result);
        return reply.failed ? RTREJ : RTERROR;
    }
    *result = reply.result;
    return RTNORM;
}

}  // namespace host
