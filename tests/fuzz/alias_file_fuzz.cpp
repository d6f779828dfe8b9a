// Fuzzes the reader of the alias file KVCOM.DAT: whatever the bytes, the
// KVCOM.LSP made from them is its start and end lines around one plain
// definition per alias counted, every refusal is printed as one whole line,
// and the definitions, read back as KVCOM.DAT lines, make the same file
// again without a refusal.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "commands/text/alias_file.h"
#include "foundation/core/console_output.h"

namespace {

constexpr std::string_view kStart = ";:: Koravista V3.1 Start\n;\n";
constexpr std::string_view kEnd = ";\n;:: Koravista V3.1 End \n";

void check(bool ok) {
    if (!ok) std::abort();
}

std::string& printed() {
    static std::string text;
    return text;
}

// The KVCOM.DAT line that gives the definition "(defun C:alias()(C:NAME))".
std::string alias_line_of(std::string_view definition) {
    constexpr std::string_view head = "(defun C:";
    constexpr std::string_view call = "()(C:";
    check(definition.substr(0, head.size()) == head);
    const auto at = definition.find(call);
    check(at != std::string_view::npos);
    const std::string_view alias = definition.substr(head.size(), at - head.size());
    std::string_view name = definition.substr(at + call.size());
    check(name.size() > 2 && name.substr(name.size() - 2) == "))");
    name.remove_suffix(2);
    check(kv::plain_alias_name(alias) == 1);
    return "._" + std::string(name) + " " + std::string(alias);
}

// Every printed line is a whole report of one line of the file.
void check_reports(std::string_view text) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        check(end != std::string_view::npos);
        const std::string_view line = text.substr(0, end);
        check(line.rfind("KVCOM.DAT: line ", 0) == 0);
        check(line.find('\0') == std::string_view::npos && line.find('\r') == std::string_view::npos);
        text.remove_prefix(end + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (kv::set_print_sink([](std::string_view text) { printed() += text; }), true);
    (void)ready;
    printed().clear();
    const std::string_view bytes{reinterpret_cast<const char*>(data), size};

    int count = -1;
    const std::string lsp = kv::alias_lisp_text(bytes, count);
    check(count >= 0);
    check_reports(printed());
    check(lsp.size() >= kStart.size() + kEnd.size());
    check(lsp.compare(0, kStart.size(), kStart) == 0);
    check(lsp.compare(lsp.size() - kEnd.size(), kEnd.size(), kEnd) == 0);

    std::string_view body(lsp);
    body = body.substr(kStart.size(), body.size() - kStart.size() - kEnd.size());
    std::string again_dat;
    int definitions = 0;
    while (!body.empty()) {
        const auto end = body.find('\n');
        check(end != std::string_view::npos);
        again_dat += alias_line_of(body.substr(0, end)) + "\n";
        ++definitions;
        body.remove_prefix(end + 1);
    }
    check(definitions == count);

    printed().clear();
    int again = -1;
    check(kv::alias_lisp_text(again_dat, again) == lsp);
    check(again == count);
    check(printed().empty());
    return 0;
}
