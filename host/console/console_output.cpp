// Console output of the host API. Everything printed also reaches the
// transcript line by line, so tests compare what a person would have seen.
#include "ads_output.h"

#include "host/console/console.h"
#include "host/console/printf_text.h"
#include "host/console/transcript.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

int ads_printf(const char* format, ...) {
    if (format == nullptr) return RTERROR;
    va_list args;
    va_start(args, format);
    const std::optional<std::string> text = host::format_text(format, args);
    va_end(args);
    if (!text) return RTERROR;
    host::console_write(*text);
    return RTNORM;
}

int ads_prompt(const char* str) {
    if (str == nullptr) return RTERROR;
    host::console_write(str);
    return RTNORM;
}

int ads_alert(const char* str) {
    if (str == nullptr) return RTERROR;
    // Headless: the alert box is shown as framed lines and needs no answer.
    host::console_write("\n** ");
    host::console_write(str);
    host::console_write(" **\n");
    return RTNORM;
}

// The text and graphics screens are one console here; the switches are
// logged so that a test can see them.
int ads_textscr() {
    host::transcript_append("[textscr]");
    return RTNORM;
}

int ads_textpage() {
    host::transcript_append("[textpage]");
    return RTNORM;
}

int ads_graphscr() {
    host::transcript_append("[graphscr]");
    return RTNORM;
}

int ads_help(const char* file, const char* topic, int command) {
    std::string line = "[help] file=\"";
    line += file != nullptr ? file : "";
    line += "\" topic=\"";
    line += topic != nullptr ? topic : "";
    line += "\" command=" + std::to_string(command);
    host::transcript_append(line);
    return RTNORM;
}
