// Test helpers for code driven through the command-line LISP: a fresh,
// batch-mode session and evaluation to printed text.
#pragma once

#include "host/console/console.h"
#include "host/console/transcript.h"
#include "host/lisp/lisp.h"
#include "host/session/session.h"
#include "host/sysvars/sysvar_table.h"

#include <string>

namespace kvtest {

// Forgets LISP symbols, console answers, the transcript and variable values.
inline void start_lisp_session() {
    host::install_session();
    host::lisp_reset();
    host::console_reset();
    host::console_set_batch(true);
    host::transcript_clear();
    host::sysvars_reset();
}

// The printed form of what `text` evaluates to, "<error>" when it fails.
inline std::string eval(const std::string& text) {
    auto r = host::lisp_eval_text(text);
    return r ? host::lisp_prin1_text(*r) : "<error>";
}

}  // namespace kvtest
