// kvhost at a pseudo-terminal, for tests of what a user sees at a terminal:
// keys typed into it and its output read up to an expected text.
#pragma once

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace kvtest {

class KvhostTerminal : public ::testing::Test {
protected:
    // Starts kvhost with the arguments at a new terminal.
    void launch(const std::vector<std::string>& args) {
        const std::string kvhost = std::string(KV_BINARY_DIR) + "/bin/kvhost";
        std::vector<char*> argv{const_cast<char*>(kvhost.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_ = ::forkpty(&keyboard_, nullptr, nullptr, nullptr);
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            ::execv(kvhost.c_str(), argv.data());
            ::_exit(127);
        }
    }
    void TearDown() override {
        if (pid_ > 0) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
            }
        }
        if (keyboard_ >= 0) ::close(keyboard_);
    }
    // QUIT typed: kvhost ends with status 0 and the terminal closes.
    void quit() {
        type("QUIT\r");
        until("the terminal closes");
        ASSERT_TRUE(closed_) << "kvhost did not quit";
        int status = -1;
        ASSERT_EQ(::waitpid(pid_, &status, 0), pid_);
        pid_ = -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    void type(const std::string& keys) {
        ASSERT_EQ(::write(keyboard_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    // Output up to and including `expected`; all output so far when kvhost
    // stays silent for a long while before it appears.
    std::string until(const std::string& expected) {
        for (;;) {
            const auto at = seen_.find(expected);
            if (at != std::string::npos) {
                std::string out = seen_.substr(0, at + expected.size());
                seen_.erase(0, at + expected.size());
                return out;
            }
            pollfd p{keyboard_, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0) return seen_;
            char buf[512];
            const ssize_t n = ::read(keyboard_, buf, sizeof buf);
            if (n <= 0) {
                closed_ = true;
                return seen_;
            }
            seen_.append(buf, static_cast<std::size_t>(n));
        }
    }

    TempDir dir_;
    int keyboard_ = -1;
    pid_t pid_ = -1;
    std::string seen_;
    bool closed_ = false;  // kvhost closed the terminal (it ended)
};

}  // namespace kvtest
