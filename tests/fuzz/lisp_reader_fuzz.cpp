// Fuzzes the script and LISP reader with evaluation behind it: any text must
// read and evaluate, or fail with a message, within a bound on its work. It
// runs in a sandbox: a fresh interpreter and an empty drawing for each
// input, and none of the functions that read or write files, load code or
// run commands.
#include "ads.h"
#include "host/console/console.h"
#include "host/console/transcript.h"
#include "host/db/database.h"
#include "host/lisp/lisp.h"
#include "host/lisp/lisp_internal.h"
#include "host/select/selection_sets.h"
#include "host/sysvars/sysvar_table.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Work per input: enough for real scripts, small enough that a loop the
// fuzzer writes ends in a few milliseconds.
constexpr std::uint64_t kWorkLimit = 200000;

void make_sandbox() {
    std::cout.setstate(std::ios::badbit);  // the console prints nowhere
    (void)host::lisp_function("CAR");      // the built-ins are in place
    for (const char* name : {"LOAD", "ARXLOAD", "ARXUNLOAD", "XLOAD", "XUNLOAD", "COMMAND", "FINDFILE"}) {
        host::lisp_register_builtin(name, [name](const std::vector<host::LispPtr>&) -> host::LispPtr {
            throw host::LispError{std::string(name) + " is not available here"};
        });
    }
    host::lisp_set_work_limit(kWorkLimit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (make_sandbox(), true);
    (void)ready;
    host::lisp_reset();
    host::console_reset();
    host::console_set_batch(true);
    host::transcript_clear();
    host::sysvars_reset();
    host::reset_selections();
    host::new_drawing();

    const std::string text(reinterpret_cast<const char*>(data), size);

    // As one text, the way load reads a file.
    (void)host::lisp_eval_text(text);

    // As a script: lines that are LISP are evaluated, the others are the
    // answers that getstring and the other input functions read.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    host::lisp_reset();
    host::console_reset();
    host::console_add_script_lines(lines);
    for (const auto& line : lines) {
        std::string_view l = line;
        while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
        if (!l.empty() && (l.front() == '(' || l.front() == '!')) {
            auto r = host::lisp_eval_text(l.front() == '!' ? l.substr(1) : l);
            if (r) (void)host::lisp_prin1_text(*r);
        }
    }

    // What was printed can be read back where it is a value.
    if (auto r = host::lisp_eval_text(text)) {
        std::string printed = host::lisp_prin1_text(*r);
        (void)host::lisp_read(printed);
    }
    host::transcript_clear();
    return 0;
}
