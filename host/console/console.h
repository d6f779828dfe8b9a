// The console: where answer lines come from (a script, then the terminal
// unless in batch mode), what is printed (with "\r" rewriting the current
// line), and the user break (an "ESC" line while the module works, or
// Ctrl-C in a terminal).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Answer lines of a script, read before the terminal.
bool console_load_script(const std::filesystem::path& file);
void console_add_script_lines(std::vector<std::string> lines);
// In batch mode the end of the script is the end of the input.
void console_set_batch(bool batch);
// True while the answers come from a script: in batch mode, or while lines
// of the script are still unread (not for a source installed by tests).
bool console_reads_script();
// Forgets script lines, read-ahead and the break flag (tests, new session).
void console_reset();

// Prints text: complete lines go to the transcript. A "\r" makes the
// current line a status line (a progress line) that is written again: at a
// terminal each state replaces the last in place; elsewhere (a pipe, a
// file) and in the transcript only its last state is printed, once, when
// the line ends, when something else is printed (a write without "\r"),
// or at console_end_line.
void console_write(std::string_view text);
// Ends the line being printed, if any: a status line with its last state,
// any other with a line break (before a prompt, at the end of a session).
void console_end_line();
// Whether standard output is a terminal (decided at the first write unless
// set; tests set it).
void console_set_output_terminal(bool terminal);
// The text of the line being printed (not yet ended).
const std::string& console_current_line();

// Ends a line that was answered: the answer follows the prompt in the
// transcript (and on the output when it did not come from a terminal).
void console_echo_answer(std::string_view answer, bool typed_at_terminal);

// True once the answer lines have run out (as opposed to an "ESC" answer).
bool console_input_ended();

// Answers 1 once for each user break: the next unread answer line is "ESC"
// (except at the first poll after an answer, which leaves that line to the
// next prompt), or Ctrl-C was pressed in a terminal.
bool console_take_user_break();
// Installs the Ctrl-C handler (kvhost does, when the input is a terminal).
void console_install_break_handler();

}  // namespace host
