// Long lists in the command-line LISP: building one with cons, walking it
// with cdr, and length, nth, append, reverse and mapcar over it, for 10,000
// and 100,000 items. Each is shown next to reading the same list as text in
// the same run (linear work): the ratio should stay flat as the list grows.
#include "host/console/console.h"
#include "host/lisp/lisp.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double timed(const std::string& text) {
    const auto t0 = Clock::now();
    if (!host::lisp_eval_text(text)) std::printf("failed: %s\n", text.c_str());
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void run(int n) {
    const std::string count = std::to_string(n);
    std::string literal = "(setq text '(";
    for (int i = 0; i < n; ++i) literal += std::to_string(i) + " ";
    literal += "))";
    const double base = timed(literal);
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"cons", "(progn (setq l nil i 0) (repeat " + count + " (setq l (cons i l) i (1+ i))) 1)"},
        {"walk with cdr", "(progn (setq r l) (while r (setq r (cdr r))) 1)"},
        {"length, nth, last", "(progn (length l) (nth " + std::to_string(n - 1) + " l) (last l) 1)"},
        {"append, reverse", "(progn (append l l) (reverse l) 1)"},
        {"mapcar", "(progn (mapcar '1+ l) 1)"},
        {"free", "(progn (setq l nil text nil) 1)"},
    };
    for (const auto& c : cases) {
        const double t = timed(c.text);
        std::printf("%7d items  %-18s %10.3f ms   reading the list %8.3f ms   ratio %7.2f\n", n, c.what, t * 1e3,
                    base * 1e3, t / base);
    }
}

}  // namespace

int main() {
    host::console_set_batch(true);
    run(10000);
    run(100000);
    return 0;
}
