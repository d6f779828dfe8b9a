// Answer lines: an installed source (tests) first; otherwise lines read ahead,
// then the script, then the terminal unless in batch mode. "ESC" answers a
// cancel just as the end of the input does.
#include "host/console/line_input.h"

#include "host/console/console.h"
#include "host/console/transcript.h"

#include <csignal>
#include <deque>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <unistd.h>

namespace host {
namespace {

struct ConsoleState {
    InputSource source;
    std::deque<std::string> script;
    std::string current_line;
    bool batch = false;
    bool ended = false;
};

ConsoleState& state() {
    static ConsoleState s;
    return s;
}

volatile std::sig_atomic_t break_requested = 0;

void on_interrupt(int) { break_requested = 1; }

bool stdin_is_terminal() { return ::isatty(STDIN_FILENO) != 0; }

std::string strip_line_end(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

bool is_escape(const std::string& line) { return line == "ESC" || line == "esc"; }

}  // namespace

std::optional<std::string> read_input_line(std::string_view prompt) {
    auto& s = state();
    if (s.source) return s.source(prompt);
    console_write(prompt);
    std::string line;
    bool terminal = false;
    if (!s.script.empty()) {
        line = std::move(s.script.front());
        s.script.pop_front();
    } else if (s.batch) {
        console_echo_answer("", false);
        s.ended = true;
        return std::nullopt;
    } else {
        std::cout << std::flush;
        if (!std::getline(std::cin, line)) {
            console_echo_answer("", false);
            s.ended = true;
            return std::nullopt;
        }
        line = strip_line_end(std::move(line));
        terminal = stdin_is_terminal();
    }
    console_echo_answer(line, terminal);
    if (is_escape(line)) return std::nullopt;
    return line;
}

void set_input_source(InputSource source) { state().source = std::move(source); }

bool console_load_script(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(strip_line_end(std::move(line)));
    console_add_script_lines(std::move(lines));
    return true;
}

void console_add_script_lines(std::vector<std::string> lines) {
    for (auto& l : lines) state().script.push_back(std::move(l));
}

void console_set_batch(bool batch) { state().batch = batch; }

void console_reset() {
    auto& s = state();
    s.script.clear();
    s.current_line.clear();
    s.batch = false;
    s.ended = false;
    break_requested = 0;
}

void console_write(std::string_view text) {
    auto& s = state();
    for (char c : text) {
        if (c == '\n') {
            transcript_append(s.current_line);
            s.current_line.clear();
        } else if (c == '\r') {
            s.current_line.clear();
        } else {
            s.current_line += c;
        }
    }
    std::cout << text;
}

bool console_input_ended() { return state().ended; }

const std::string& console_current_line() { return state().current_line; }

void console_echo_answer(std::string_view answer, bool typed_at_terminal) {
    auto& s = state();
    transcript_append(s.current_line + std::string(answer));
    s.current_line.clear();
    if (!typed_at_terminal) std::cout << answer << '\n';
    std::cout << std::flush;
}

bool console_take_user_break() {
    auto& s = state();
    if (break_requested != 0) {
        break_requested = 0;
        return true;
    }
    if (!s.script.empty()) {
        if (!is_escape(s.script.front())) return false;
        s.script.pop_front();
        transcript_append("*Break*");
        return true;
    }
    if (s.source || s.batch || !stdin_is_terminal()) return false;
    // A line typed at the terminal while the module works: "ESC" breaks,
    // anything else waits for the next prompt.
    pollfd pfd{STDIN_FILENO, POLLIN, 0};
    if (::poll(&pfd, 1, 0) <= 0 || (pfd.revents & POLLIN) == 0) return false;
    std::string line;
    if (!std::getline(std::cin, line)) return false;
    line = strip_line_end(std::move(line));
    if (is_escape(line)) return true;
    s.script.push_front(std::move(line));
    return false;
}

void console_install_break_handler() {
    struct sigaction sa {};
    sa.sa_handler = on_interrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
}

}  // namespace host
