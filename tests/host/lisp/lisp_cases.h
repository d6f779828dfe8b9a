// Table-driven LISP tests: an expression and what the command line shows
// for it, the printed value or the error line.
#pragma once

#include "host/console/transcript.h"
#include "tests/support/host/lisp_session.h"

#include <gtest/gtest.h>

#include <string>

namespace kvtest {

struct LispCase {
    const char* text;
    const char* shown;  // the value as prin1 prints it, or "; error: ..."
};

// The value's printed form, or the error line when evaluation failed.
inline std::string shown(const std::string& text) {
    auto r = host::lisp_eval_text(text);
    if (r) return host::lisp_prin1_text(*r);
    return host::transcript().empty() ? "<error>" : host::transcript().back();
}

// A fresh LISP session for each case.
class LispTest : public ::testing::Test {
protected:
    void SetUp() override { start_lisp_session(); }
};

template <std::size_t N>
void expect_cases(const LispCase (&cases)[N]) {
    for (const auto& c : cases) EXPECT_EQ(shown(c.text), c.shown) << c.text;
}

}  // namespace kvtest
