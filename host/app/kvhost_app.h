// The kvhost program: its command line, the session (drawing, start-up
// file, script, console) and its own commands.
#pragma once

#include <string_view>

namespace host {

// kvhost [--root DIR] [--release 12|13|14] [--script FILE] [--batch]
//        [--svg FILE] [-o OUT.dxf] [--list] [DRAWING.dxf]
int run_kvhost(int argc, char** argv);

// Runs one answer given at "Command:": a LISP expression ("(...)" or
// "!symbol"), a C:name function, or a host command, whose further answers
// come from the input. False when it failed.
bool run_command_input(std::string_view input);
// Puts a line in front of the input and runs the "Command:" answer it
// begins (its remaining words answer the command's prompts).
void run_command_prompt_line(std::string_view line);

// The usage text of --help.
const char* kvhost_usage();

}  // namespace host
