// The host's small LISP: what a command line needs (numbers, strings,
// symbols, lists, defun, setq, the control forms, arithmetic, string and
// host functions) and the functions modules register. Values are shared,
// immutable cells; lists are held as vectors.
#pragma once

#include "ads_types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct LispValue;
using LispPtr = std::shared_ptr<const LispValue>;
using LispBuiltin = std::function<LispPtr(const std::vector<LispPtr>& args)>;

enum class LispKind { Nil, T, Int, Real, String, Symbol, List, Pair, Ename, Pickset, Function, Silent };

struct LispLambda {
    std::vector<std::string> params;
    std::vector<std::string> locals;
    std::vector<LispPtr> body;
};

struct LispValue {
    LispKind kind = LispKind::Nil;
    long integer = 0;
    double real = 0.0;
    std::string text;                   // string contents or symbol name (upper case)
    std::vector<LispPtr> items;         // list items, or car and cdr of a pair
    std::array<std::int32_t, 2> name{0, 0};
    LispBuiltin builtin;                // a built-in or a module's function
    std::shared_ptr<LispLambda> lambda; // a defun'd function
};

LispPtr lisp_nil();
LispPtr lisp_t();
LispPtr lisp_int(long v);
LispPtr lisp_real(double v);
LispPtr lisp_string(std::string s);
LispPtr lisp_symbol(std::string_view name);
LispPtr lisp_list(std::vector<LispPtr> items);
LispPtr lisp_pair(LispPtr car, LispPtr cdr);
LispPtr lisp_ename(const std::int32_t name[2], bool pickset = false);
LispPtr lisp_silent();   // what (princ) returns: prints nothing at the prompt

// Reads every expression of a text; nullopt (with a message) on a syntax error.
std::optional<std::vector<LispPtr>> lisp_read(std::string_view text, std::string* error = nullptr);

// Evaluates the expressions of a text in order. An error prints
// "; error: <message>" and answers nullopt.
std::optional<LispPtr> lisp_eval_text(std::string_view text);
// Loads a .lsp file (found like ads_findfile, or by its path); nullopt when
// it could not be read or an expression failed.
std::optional<LispPtr> lisp_load(std::string_view name);

// Printed forms: princ leaves strings bare, prin1 quotes them.
std::string lisp_princ_text(const LispPtr& v);
std::string lisp_prin1_text(const LispPtr& v);

// Global symbols.
void lisp_set_global(std::string_view name, LispPtr value);
LispPtr lisp_get_global(std::string_view name);
// The function a name calls (a defun, a built-in, or a module's function).
LispPtr lisp_function(std::string_view name);
// Calls a function by name with evaluated arguments.
std::optional<LispPtr> lisp_call(std::string_view name, const std::vector<LispPtr>& args);

// Functions registered by modules and external programs: they take and give
// result-buffer lists. `call` answers the ADS status and the result list
// (owned by the callee's side, copied here).
using ExternalCall = std::function<int(const resbuf* args, resbuf** result)>;
void lisp_define_external(std::string_view name, ExternalCall call);
void lisp_undefine_external(std::string_view name);

// Conversions between LISP values and result-buffer lists.
resbuf* lisp_to_resbuf(const std::vector<LispPtr>& values);   // caller releases with ads_relrb
LispPtr lisp_from_resbuf(const resbuf* list);                  // one value (a list when several)
std::vector<LispPtr> lisp_values_from_resbuf(const resbuf* list);

// Forgets every symbol and function (a new session).
void lisp_reset();

// An error inside evaluation; caught at the interpreter's entry points.
struct LispError {
    std::string message;
    bool reported = false;   // already printed (a module's ads_fail)
};

}  // namespace host
