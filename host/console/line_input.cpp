// Answers: an installed source (tests) first; otherwise lines read ahead,
// then the script, then the terminal (key by key) unless in batch mode. An
// answer ends at a space or the line end. "ESC" answers a cancel just as the
// end of the input does.
#include "host/console/line_input.h"

#include "host/console/console.h"
#include "host/console/terminal_line.h"
#include "host/console/transcript.h"

#include <poll.h>
#include <unistd.h>
#include <csignal>
#include <deque>
#include <fstream>
#include <iostream>

namespace host {
namespace {

struct ScriptLine {
    std::string text;
    std::size_t number = 0;  // in its script, from 1; 0 for a line put in front
};

struct ConsoleState {
    InputSource source;
    std::deque<ScriptLine> script;
    std::size_t next_number = 1;
    std::string current_line;
    // A status line: the current line was returned over ("\r") to be
    // written again. `status_state` is its last complete state (the text
    // before the latest "\r"), `unwritten` the part of an ordinary line not
    // yet sent to an output that is no terminal.
    bool status = false;
    std::string status_state;
    std::string unwritten;
    std::optional<bool> output_terminal;  // decided at the first write
    bool batch = false;
    bool ended = false;
    // What is left of the current input line after an answer a space ended
    // ("" when the line end is still to come); nullopt when the next answer
    // starts a new line.
    std::optional<std::string> rest;
    std::size_t line_number = 0;  // of the line read last
    std::string line_text;
    std::size_t answer_number = 0;  // of the line the last answer began on
    std::string answer_text;
    // Whether a program has polled for a user break since the last answer
    // was read: from then on it is at work.
    bool polled_since_answer = true;
};

ConsoleState& state() {
    static ConsoleState s;
    return s;
}

volatile std::sig_atomic_t break_requested = 0;
// Ctrl-C signals so far, and their count when the current prompt was shown:
// one that comes between the prompt and the terminal's key mode answers it.
volatile std::sig_atomic_t interrupts = 0;
std::sig_atomic_t interrupts_at_prompt = 0;

void on_interrupt(int) {
    break_requested = 1;
    interrupts = interrupts + 1;
}

bool stdin_is_terminal() { return ::isatty(STDIN_FILENO) != 0; }

std::string strip_line_end(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The ESC key typed while the module works arrives as its own line.
bool is_escape(const std::string& line) { return line == "ESC" || line == "esc" || line == "\x1b"; }

}  // namespace

namespace {

struct Fetched {
    std::string text;
    bool typed = false;  // at a terminal, which has echoed it already
};

// The next input line: from the installed source, the script, then the
// terminal unless in batch mode. A secret line is not shown as it is typed.
std::optional<Fetched> fetch_line(std::string_view prompt, bool secret = false) {
    auto& s = state();
    Fetched got;
    if (s.source) {
        auto line = s.source(prompt);
        if (!line) return std::nullopt;
        got.text = std::move(*line);
        s.line_number = 0;
    } else if (!s.script.empty()) {
        got.text = std::move(s.script.front().text);
        s.line_number = s.script.front().number;
        s.script.pop_front();
    } else if (s.batch) {
        s.ended = true;
        return std::nullopt;
    } else if (stdin_is_terminal()) {
        std::cout << std::flush;
        const TerminalRead read = read_terminal_line(
            STDIN_FILENO, STDOUT_FILENO, got.text, [] { return interrupts != interrupts_at_prompt; }, !secret);
        if (read == TerminalRead::End) {
            s.ended = true;
            return std::nullopt;
        }
        // ESC and Ctrl-C cancel the prompt; the cancel is the answer, so no
        // break is left for later.
        if (read != TerminalRead::Line) {
            got.text = "ESC";
            break_requested = 0;
        }
        got.typed = true;
        s.line_number = 0;
    } else {
        std::cout << std::flush;
        if (!std::getline(std::cin, got.text)) {
            s.ended = true;
            return std::nullopt;
        }
        got.text = strip_line_end(std::move(got.text));
        s.line_number = 0;
    }
    s.line_text = got.text;
    return got;
}

// One answer: the prompt, a new line when the current one is used up, the
// part `take` cuts off the line, and its echo. A source installed by tests
// gets neither prompt nor echo. A secret answer is never echoed, and neither
// it nor the line it came from is kept.
template <class Take>
std::optional<std::string> answer(std::string_view prompt, Take take, bool secret = false) {
    auto& s = state();
    const bool echo = !s.source;
    interrupts_at_prompt = interrupts;
    if (echo) console_write(prompt);
    bool typed = false;
    if (!s.rest) {
        auto line = fetch_line(prompt, secret);
        if (!line) {
            if (echo) console_echo_answer("", false);
            return std::nullopt;
        }
        s.rest = std::move(line->text);
        typed = line->typed;
    }
    s.answer_number = s.line_number;
    s.answer_text = s.line_text;
    s.polled_since_answer = false;
    std::string text = take();
    if (secret) {
        s.line_text.clear();
        s.answer_text.clear();
    }
    if (echo) console_echo_answer(secret ? std::string() : text, typed);
    if (is_escape(text)) {
        s.rest.reset();  // the rest of a cancelled line is not taken as answers
        return std::nullopt;
    }
    return text;
}

// Cuts the next answer off the current line: up to a space or the line end;
// a double-quoted name keeps its spaces.
std::string take_word() {
    auto& s = state();
    const std::string& line = *s.rest;
    std::size_t end = 0;
    if (!line.empty() && line[0] == '"') {
        const std::size_t close = line.find('"', 1);
        end = close == std::string::npos ? line.size() : close + 1;
    }
    end = line.find_first_of(" \t", end);
    std::string word = line.substr(0, end);
    if (end == std::string::npos)
        s.rest.reset();
    else
        s.rest = line.substr(end + 1);
    return word;
}

// Cuts a LISP expression off the input, reading further lines until its
// parentheses close (strings and comments are not counted). An expression
// the input ends inside is returned as it is, for the reader to refuse.
std::string take_expression() {
    auto& s = state();
    std::string line = std::move(*s.rest);
    s.rest.reset();
    std::string expression;
    int depth = 0;
    bool in_string = false;
    for (;;) {
        std::size_t i = 0;
        for (; i < line.size(); ++i) {
            const char c = line[i];
            if (in_string) {
                if (c == '\\')
                    ++i;
                else if (c == '"')
                    in_string = false;
                continue;
            }
            if (c == ';') break;
            if (c == '"')
                in_string = true;
            else if (c == '(')
                ++depth;
            else if (c == ')' && depth > 0 && --depth == 0) {
                expression += line.substr(0, i + 1);
                // A space after the expression ends it; the line end does too.
                std::string after = line.substr(i + 1);
                if (!after.empty()) s.rest = after.substr(after[0] == ' ' ? 1 : 0);
                return expression;
            }
        }
        expression += line.substr(0, i);
        auto next = fetch_line("");
        if (!next) return expression;
        expression += '\n';
        line = std::move(next->text);
    }
}

}  // namespace

std::optional<std::string> read_input_line(std::string_view prompt) {
    return answer(prompt, [] {
        std::string text = std::move(*state().rest);
        state().rest.reset();
        return text;
    });
}

std::optional<std::string> read_input_word(std::string_view prompt) { return answer(prompt, take_word); }

std::optional<std::string> read_input_secret(std::string_view prompt) { return answer(prompt, take_word, true); }

std::optional<std::string> read_command_input(std::string_view prompt) {
    return answer(prompt, [] {
        const std::string& line = *state().rest;
        return !line.empty() && line[0] == '(' ? take_expression() : take_word();
    });
}

std::size_t input_line_number() { return state().answer_number; }
const std::string& input_line_text() { return state().answer_text; }

void push_input_line(std::string line) {
    auto& s = state();
    if (s.rest) {
        s.script.push_front({std::move(*s.rest), s.line_number});
        s.rest.reset();
    }
    s.script.push_front({std::move(line), 0});
}

void set_input_source(InputSource source) { state().source = std::move(source); }

bool console_load_script(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    state().next_number = 1;
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(strip_line_end(std::move(line)));
    console_add_script_lines(std::move(lines));
    return true;
}

void console_add_script_lines(std::vector<std::string> lines) {
    auto& s = state();
    for (auto& l : lines) s.script.push_back({std::move(l), s.next_number++});
}

void console_set_batch(bool batch) { state().batch = batch; }

bool console_reads_script() {
    const auto& s = state();
    return !s.source && (s.batch || !s.script.empty());
}

void console_reset() {
    auto& s = state();
    s.script.clear();
    s.next_number = 1;
    s.rest.reset();
    s.line_number = s.answer_number = 0;
    s.line_text.clear();
    s.answer_text.clear();
    s.current_line.clear();
    s.status = false;
    s.status_state.clear();
    s.unwritten.clear();
    s.output_terminal.reset();
    s.batch = false;
    s.ended = false;
    s.polled_since_answer = true;
    break_requested = 0;
}

namespace {

bool output_terminal() {
    auto& s = state();
    if (!s.output_terminal) s.output_terminal = ::isatty(STDOUT_FILENO) != 0;
    return *s.output_terminal;
}

bool blank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

// Ends the status line with its last state: once into the transcript, and
// off a terminal once onto the output (trailing blanks dropped). A blank
// last state (a line cleared with spaces) leaves no line. `out` gets what
// the output is sent; at a terminal the state is there already, and only
// the line end is added.
void end_status_line(std::string& out) {
    auto& s = state();
    const std::string last = s.current_line.empty() ? s.status_state : s.current_line;
    if (!blank(last)) {
        const std::string shown = last.substr(0, last.find_last_not_of(" \t") + 1);
        transcript_append(shown);
        out += output_terminal() ? "\n" : shown + "\n";
    } else if (output_terminal() && !s.current_line.empty()) {
        out += '\r';
    }
    s.status = false;
    s.status_state.clear();
    s.current_line.clear();
    s.unwritten.clear();
}

}  // namespace

void console_write(std::string_view text) {
    auto& s = state();
    const bool terminal = output_terminal();
    const bool status_write = text.find('\r') != std::string_view::npos;
    std::string out;
    // Anything else printed while a status line shows ends it first; a line
    // end it starts with is the status line's own.
    if (s.status && !status_write && text.find_first_not_of("\a") != std::string_view::npos) {
        end_status_line(out);
        if (text.front() == '\n') text.remove_prefix(1);
    }
    for (char c : text) {
        if (c == '\n') {
            if (s.status) {
                end_status_line(out);
                continue;
            }
            transcript_append(s.current_line);
            s.current_line.clear();
            if (!terminal) out += s.unwritten;
            s.unwritten.clear();
            out += c;
        } else if (c == '\r') {
            if (!s.current_line.empty()) s.status_state = s.current_line;
            s.current_line.clear();
            s.unwritten.clear();
            s.status = true;
            if (terminal) out += c;
        } else if (c == '\a' && s.status) {
            if (terminal) out += c;  // the bell is no part of the state
        } else {
            s.current_line += c;
            if (terminal)
                out += c;
            else if (!s.status)
                s.unwritten += c;
        }
    }
    // Off a terminal an ordinary line is written as it comes (a prompt must
    // show before its answer is read); a status line waits for its end.
    if (!terminal && !s.status) {
        out += s.unwritten;
        s.unwritten.clear();
    }
    std::cout << out;
    if (terminal && s.status) std::cout << std::flush;
}

void console_end_line() {
    auto& s = state();
    if (s.status) {
        std::string out;
        end_status_line(out);
        std::cout << out;
    } else if (!s.current_line.empty()) {
        console_write("\n");
    }
}

void console_set_output_terminal(bool terminal) { state().output_terminal = terminal; }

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
    // A script has no timing of its own: an ESC line right after an answer
    // is the answer to the next prompt, unless the program is already at
    // work. Its first poll after an answer marks the start of that work (a
    // program clears a break left over from before it starts, and must not
    // swallow the ESC meant for its next prompt); later polls take the ESC
    // line as the user break.
    const bool at_work = s.polled_since_answer;
    s.polled_since_answer = true;
    if (!s.script.empty()) {
        if (!at_work || !is_escape(s.script.front().text)) return false;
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
    s.script.push_front({std::move(line), 0});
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
