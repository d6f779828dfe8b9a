// Where the host's prompts get their answers: one line at a time from the
// terminal or a script. Everything in the host that asks the user (input
// functions, interactive selection, dialogs on the console) reads here.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// Answers are read as a CAD user types them in a script or at the console:
// a space or a line end ends an answer, as Enter does, so that an empty line
// or a second space is Enter itself. A prompt that takes text with spaces
// reads the rest of the line instead.

// The rest of the current input line (a whole line when none is begun),
// without its line end; nullopt at the end of the input (which callers
// answer as a cancel) or for "ESC". The prompt is shown first.
std::optional<std::string> read_input_line(std::string_view prompt);
// One answer: up to the next space or line end. A name in double quotes is
// one answer with its spaces (the quotes are kept).
std::optional<std::string> read_input_word(std::string_view prompt);
// One answer as read_input_word, neither echoed nor kept: the transcript
// holds the prompt only (a password).
std::optional<std::string> read_input_secret(std::string_view prompt);
// The answer at "Command:": a LISP expression, which may span several lines,
// or one word.
std::optional<std::string> read_command_input(std::string_view prompt);

// Where the last answer began: its script line (1-based; 0 for the
// terminal or an installed source) and that line's text.
std::size_t input_line_number();
const std::string& input_line_text();
// Puts a line in front of the input, as if typed next.
void push_input_line(std::string line);

// Replaces the source of answer lines (tests, scripts); an empty function
// restores standard input.
using InputSource = std::function<std::optional<std::string>(std::string_view prompt)>;
void set_input_source(InputSource source);

}  // namespace host
