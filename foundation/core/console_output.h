// The module's one way of writing to the host's command line: every text the
// run-time services print passes here, so that the exact output can be
// captured (a test sink) without touching the host.
#pragma once

#include <functional>
#include <string_view>

namespace kv {

// Prints the text as it stands (never as a format).
void print_text(std::string_view text);

// Replaces the host's command line as the destination; an empty function
// restores it.
using PrintSink = std::function<void(std::string_view text)>;
void set_print_sink(PrintSink sink);

}  // namespace kv
