// Command-line output through the host, or through a sink set by tests.
#include "foundation/core/console_output.h"

#include <string>
#include <utility>

#include "ads_output.h"

namespace kv {
namespace {

PrintSink& print_sink() {
    static PrintSink sink;
    return sink;
}

}  // namespace

void print_text(std::string_view text) {
    if (print_sink()) {
        print_sink()(text);
        return;
    }
    const std::string copy(text);
    ads_printf("%s", copy.c_str());
}

void set_print_sink(PrintSink sink) { print_sink() = std::move(sink); }

}  // namespace kv
