// One answer line typed at a terminal, read key by key: the console echoes
// printable keys and handles Backspace and Enter itself, so that ESC can
// cancel a prompt at once, Ctrl-C can cancel a prompt that waits for input,
// and the escape sequences of keys it has no use for (arrows, function keys)
// are dropped instead of becoming part of the answer.
#pragma once

#include <string>

namespace host {

enum class TerminalRead {
    Line,    // Enter ended the line
    Cancel,  // the ESC key
    Break,   // Ctrl-C
    End,     // end of the input (Ctrl-D on an empty line, or the terminal closed)
};

// Reads from the terminal `fd` (in non-canonical mode for the time of the
// call), echoing to `echo_fd`. `interrupted` (when given) tells of a Ctrl-C
// the terminal turned into a signal before the read began; it answers Break.
// With `show_keys` false (a password) only the line end is echoed.
TerminalRead read_terminal_line(int fd, int echo_fd, std::string& line, bool (*interrupted)() = nullptr,
                                bool show_keys = true);

}  // namespace host
