// Console output of the host API. Everything printed also reaches the
// transcript line by line, so tests compare what a person would have seen.
#include "ads_output.h"

#include "host/api/api_edge.h"
#include "host/console/console.h"
#include "host/console/help_file.h"
#include "host/console/printf_text.h"
#include "host/console/transcript.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

static int printf_body(const char* format, va_list args) {
    if (format == nullptr) return RTERROR;
    const std::optional<std::string> text = host::format_text(format, args);
    if (!text) return RTERROR;
    host::console_write(*text);
    return RTNORM;
}
int ads_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int status = host::at_api_edge(printf_body, format, args);
    va_end(args);
    return status;
}

static int prompt_body(const char* str) {
    if (str == nullptr) return RTERROR;
    host::console_write(str);
    return RTNORM;
}
int ads_prompt(const char* str) { return host::at_api_edge(prompt_body, str); }

static int alert_body(const char* str) {
    if (str == nullptr) return RTERROR;
    // Headless: the alert box is shown as framed lines and needs no answer.
    host::console_write("\n** ");
    host::console_write(str);
    host::console_write(" **\n");
    return RTNORM;
}
int ads_alert(const char* str) { return host::at_api_edge(alert_body, str); }

// The text and graphics screens are one console here; the switches are
// logged so that a test can see them.
static int textscr_body() {
    host::transcript_append("[textscr]");
    return RTNORM;
}
int ads_textscr() { return host::at_api_edge(textscr_body); }

static int textpage_body() {
    host::transcript_append("[textpage]");
    return RTNORM;
}
int ads_textpage() { return host::at_api_edge(textpage_body); }

static int graphscr_body() {
    host::transcript_append("[graphscr]");
    return RTNORM;
}
int ads_graphscr() { return host::at_api_edge(graphscr_body); }

static int help_body(const char* file, const char* topic, int command) {
    // The host opens no help window: the topic's text is shown on the
    // console instead.
    host::console_write(host::help_view(file != nullptr ? file : "", topic != nullptr ? topic : "", command));
    return RTNORM;
}
int ads_help(const char* file, const char* topic, int command) {
    return host::at_api_edge(help_body, file, topic, command);
}
