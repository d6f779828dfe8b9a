// Shared between the interpreter's source files: how built-ins are added
// and how they evaluate and call.
#pragma once

#include "host/lisp/lisp.h"

namespace host {

void lisp_register_builtin(std::string_view name, LispBuiltin fn);
LispPtr lisp_eval(const LispPtr& x);
LispPtr lisp_apply(const LispPtr& fn, const std::vector<LispPtr>& args);
bool lisp_true(const LispPtr& v);
// Adds the built-in functions (once; called by the interpreter's users).
void lisp_register_builtins();

}  // namespace host

namespace host {
// An entity or table record's group list as LISP: (code . value) pairs and
// (code x y z) points.
LispPtr lisp_group_list(const resbuf* list);
}  // namespace host
