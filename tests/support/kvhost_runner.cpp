// The kvhost runner: the program is started directly (no shell), its input
// and output go through files in the test's folder.
#include "tests/support/kvhost_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <cerrno>

#include <filesystem>

extern char** environ;

namespace kvtest {

namespace fs = std::filesystem;

KvhostRunner::KvhostRunner() {
    // Both folders must exist before use: root() is passed to the program and write() puts files
    // in work().
    fs::create_directories(root());
    fs::create_directories(work());
}

fs::path KvhostRunner::write(const std::string& name, std::string_view text) const {
    return write_text(work() / name, text);
}

// Each call overwrites the input and output files of the one before.
KvhostRun KvhostRunner::run(const std::vector<std::string>& args, std::string_view input) const {
    const fs::path in = write_text(dir_ / "stdin.txt", input);
    const fs::path out = dir_ / "output.txt";
    std::vector<std::string> argv_text{KV_KVHOST, "--root", root().string()};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    // These pointers refer into argv_text, so they are taken only after its last insertion; a
    // later reallocation could leave them dangling. The null entry ends the list for posix_spawn.
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the opening of descriptor 1: sharing that open file gives both streams one
    // offset, so neither overwrites the other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    KvhostRun result;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // A failed start returns the defaults, status -1 and empty output.
    if (spawned != 0) return result;
    int status = 0;
    pid_t waited = 0;
    do {
        // A signal can interrupt the wait, so EINTR retries it.
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited < 0) return result;
    // A program ended by a signal gives -1, but its output is still read.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.output = read_text(out);
    return result;
}

}  // namespace kvtest
