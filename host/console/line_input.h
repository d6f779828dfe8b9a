// Where the host's prompts get their answers: one line at a time from the
// terminal or a script. Everything in the host that asks the user (input
// functions, interactive selection, dialogs on the console) reads here.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// Returns the next answer line without its line end, or nullopt at the end
// of the input (which callers answer as a cancel). The prompt is shown first.
std::optional<std::string> read_input_line(std::string_view prompt);

// Replaces the source of answer lines (tests, scripts); an empty function
// restores standard input.
using InputSource = std::function<std::optional<std::string>(std::string_view prompt)>;
void set_input_source(InputSource source);

}  // namespace host
