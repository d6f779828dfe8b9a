// Shared between the interpreter's source files: how built-ins are added
// and how they evaluate and call.
#pragma once

#include "host/lisp/lisp.h"

namespace host {

void lisp_register_builtin(std::string_view name, LispBuiltin fn);
LispPtr lisp_eval(const LispPtr& x);
LispPtr lisp_apply(const LispPtr& fn, const std::vector<LispPtr>& args);
bool lisp_true(const LispPtr& v);
// Evaluates every expression of a text; a syntax or evaluation error is
// thrown as LispError, for the caller to report.
LispPtr lisp_eval_forms(std::string_view text);
// Counts work against the bound set by lisp_set_work_limit (throws past it).
void lisp_charge(std::uint64_t units);
// Adds the built-in functions (once; called by the interpreter's users).
void lisp_register_builtins();
void lisp_register_list_builtins();
void lisp_register_entity_builtins();

// Argument checks of built-ins; a wrong argument is the error
// "bad argument type: <predicate>: <value as printed>".
[[noreturn]] void lisp_bad_type(const char* predicate, const LispPtr& v);
void lisp_arity(const std::vector<LispPtr>& a, std::size_t lo, std::size_t hi);
double lisp_number(const LispPtr& v);
long lisp_fixnum(const LispPtr& v);
const std::string& lisp_str(const LispPtr& v);
void lisp_ename_arg(const LispPtr& v, ads_name out);
// A list of two or three numbers as a point.
bool lisp_point(const LispPtr& v, ads_point out, bool* is3d = nullptr);
LispPtr lisp_point_value(const double* p, int n = 3);
// equal: same structure and atoms; numbers within `fuzz` of each other.
bool lisp_equal(const LispPtr& a, const LispPtr& b, double fuzz = 0.0);

}  // namespace host

namespace host {
// An entity or table record's group list as LISP: (code . value) pairs and
// (code x y z) points.
LispPtr lisp_group_list(const resbuf* list);
// The other way, for entmod, entmake and filter lists: nullptr with a message
// when an item is not a (code . value) pair of the code's type.
resbuf* lisp_group_resbuf(const LispPtr& list, std::string* error);
}  // namespace host
