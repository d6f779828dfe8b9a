// Answer lines from standard input unless a source was installed.
#include "host/console/line_input.h"

#include <iostream>

namespace host {
namespace {

InputSource& installed_source() {
    static InputSource source;
    return source;
}

}  // namespace

std::optional<std::string> read_input_line(std::string_view prompt) {
    if (const auto& source = installed_source()) return source(prompt);
    std::cout << prompt << std::flush;
    std::string line;
    if (!std::getline(std::cin, line)) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

void set_input_source(InputSource source) { installed_source() = std::move(source); }

}  // namespace host
